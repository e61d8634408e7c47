#pragma once
// The file shredder "文件删除助手": one file at a time is overwritten with zeros, forced to the
// disk, renamed and deleted on a worker thread while the bar shows the share done. Closing the
// window during a job lets the job finish the file.

#include "gui/BaseFrm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;
class WindowJob;
struct ShredOutcome;

class TFileClrForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TFileClrForm(QWidget* owner = nullptr);

    void setFileName(const QString& file);
    qint64 fileSize() const { return fileSize_; }
    bool busy() const;

    QTabWidget* PageControl1;
    QWidget* Panel1;
    QLabel* Label1;
    QLineEdit* edtFileName;
    QToolButton* btnOpenFile;
    QLabel* Label2;  // the warning
    QPushButton* btnStart;
    QCheckBox* cbAssoc;
    QPushButton* Button1;  // 确定 on the settings page
    QPushButton* Button2;  // 关于
    QPushButton* btnClose;
    QStatusBar* SB;
    QProgressBar* PB;

public slots:
    void btnOpenFileClick();
    void btnStartClick();
    void Button1Click();
    void Button2Click();

private:
    void shredDone(const ShredOutcome& outcome);

    qint64 fileSize_ = 0;
    WindowJob* job_;
};

// Opens the shredder, as ShowFileSplitter opens the splitter.
bool ShowFileShredder(QWidget* owner, bool commandLine, const QString& file = {});

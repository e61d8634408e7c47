#pragma once
// The file splitter "文件分割": choose a file and a piece size, and the pieces with their join
// scripts are written on a worker thread while the bar shows the share done. Closing the
// window during a split stops it after the piece being written (no scripts then).

#include "gui/BaseFrm.h"

struct SplitOutcome;

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;
class WindowJob;

class TFileSpForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TFileSpForm(QWidget* owner = nullptr);

    // Fills in the file, its size and the output folder, as the open-file dialog does.
    void setFileName(const QString& file);
    qint64 fileSize() const { return fileSize_; }
    bool busy() const;

    QTabWidget* PageControl1;
    QWidget* Panel1;
    QLineEdit* edtFileName;
    QToolButton* btnOpenFile;
    QLineEdit* edtOriSize;
    QLineEdit* edtNewSize;
    QComboBox* ComboBox1;  // "KB", "MB"
    QLabel* lblPath;
    QPushButton* btnStart;
    QPushButton* Button3;  // 查看结果
    QCheckBox* cbAssoc;
    QPushButton* Button1;  // 确定 on the settings page
    QPushButton* Button2;  // 关于
    QPushButton* btnClose;
    QStatusBar* SB;
    QProgressBar* PB;  // the share of the file done, over the status bar during a split

public slots:
    void btnOpenFileClick();
    void btnStartClick();
    void Button3Click();
    void Button1Click();
    void Button2Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void splitDone(const SplitOutcome& outcome, const QString& baseName);

    qint64 fileSize_ = 0;
    WindowJob* job_;
};

// Opens the splitter. Without `commandLine` it is shown as the program's one splitter window
// (an open one comes to the front). With it, `file` must be an existing file ("文件不存在！"
// otherwise) and the window is shown modally with it; the answer is always false, as nothing
// in the window closes it with OK.
bool ShowFileSplitter(QWidget* owner, bool commandLine, const QString& file = {});

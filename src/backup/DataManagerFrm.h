#pragma once
// "用户数据管理": backs up the signed-in user's records into a file, and adds a backup's
// records to them.

#include "gui/BaseFrm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;

class TDataManagerForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TDataManagerForm(QWidget* owner = nullptr);

    QTabWidget* PageControl1;
    QListWidget* clbSave;
    QCheckBox* cbPass;
    QLineEdit* edtPass1;
    QLineEdit* edtPass2;
    QPushButton* btnSave;
    QLabel* Label2 = nullptr;
    QLabel* Label3;
    QListWidget* clbRestore;
    QPushButton* btnSelectFile;
    QPushButton* btnRestore;
    // Page "每日备份": the daily copies of the data folder, and going back to one of them.
    QLabel* lblDaily;
    QTreeWidget* lvDaily;
    QPushButton* btnDailyRestore;
    QPushButton* btnCancel;

    // The backup file read successfully last; empty before.
    const QString& selectedFile() const { return FFileName; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void matchInk();
    void clbSaveClickCheck(int index);
    void cbPassClick();
    void btnSaveClick();
    void btnSelectFileClick();
    void btnRestoreClick();
    // Lists the daily copies (the first time the page is shown, and after a failed attempt).
    void loadDailyCopies();
    void btnDailyRestoreClick();
    // Back to "no file read": nothing ticked, the status asks for a file.
    void forgetKinds();
    void showKinds(const QList<int>& kinds);

    QString FFileName;
    bool dailyLoaded_ = false;
};

// Opens the window, or brings the open one to the front.
void ShowDataManager();

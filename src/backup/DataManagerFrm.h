#pragma once
// "用户数据管理": backs up the signed-in user's records into a file, and adds a backup's
// records to them.

#include "core/SecretKey.h"
#include "gui/BaseFrm.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class Vault;
class VaultWatch;

class TDataManagerForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TDataManagerForm(QWidget* owner = nullptr);
    ~TDataManagerForm() override;

    QTabWidget* PageControl1;
    QListWidget* clbSave;
    QCheckBox* cbPass;
    QLineEdit* edtPass1;
    QLineEdit* edtPass2;
    QLabel* lblSafePass;  // why a backup of the password safe needs a password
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

    // The safe item unticked, and what it required undone.
    void dropSafe();

    QString FFileName;
    SecretKey backupKey_;  // of the selected backup of the safe (version 4)
    // The signed-in user's safe, unlocked while its item is ticked.
    std::unique_ptr<Vault> safe_;
    VaultWatch* safeWatch_ = nullptr;
    bool dailyLoaded_ = false;
};

// Opens the window, or brings the open one to the front.
void ShowDataManager();

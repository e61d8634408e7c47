/*
 * Builds the window that puts a start-up password on an executable or takes it off, plus a tab
 * that registers a context-menu verb for it. Choosing or dropping a file runs inspect, which
 * checks the file with InspectLockFile, may clear its read-only attribute, and enables the
 * controls that suit a locked or an unlocked file. The lock and unlock buttons validate the input,
 * copy it into a LockJob or UnlockJob, and run that on a WindowJob worker whose status texts feed
 * the status bar. jobDone reports the outcome and inspects the file again. ShowExeLock opens the
 * window through FeatureWindows or, for mode 2, modally on a given file.
 */
#include "ExeLockFrm.h"

#include "core/Keys.h"
#include "core/MessageSink.h"
#include "fileverbs/FileVerbs.h"
#include "gui/Controls.h"
#include "gui/FileDialogs.h"
#include "gui/SingleWindow.h"
#include "gui/WindowJob.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Key passed to FeatureWindows().show together with the factory for the window.
const QString SlotName = QStringLiteral("TExeLockForm");

QLineEdit* NewPasswordEdit(const char* name, QWidget* parent) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    // Caps input at 18 characters. CheckLockPassword still applies its own rules before locking.
    edit->setMaxLength(18);
    return edit;
}

}  // namespace

TExeLockForm::TExeLockForm(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("ExeLockForm"));
    setWindowTitle(tr("文件加密助手"));
    setAcceptDrops(true);

    PageControl1 = Named(new QTabWidget(this), "PageControl1");

    // ---- 文件加密解密 ----
    auto* page1 = Named(new QWidget, "TabSheet1");
    auto* Label1 = Named(new QLabel(tr("选择要加密的EXE文件："), page1), "Label1");
    edtFileName = Named(new QLineEdit(page1), "edtFileName");
    btnOpenFile = Named(new QToolButton(page1), "btnOpenFile");
    btnOpenFile->setAutoRaise(true);
    btnOpenFile->setToolTip(tr("打开文件"));
    btnOpenFile->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cbBackUp = Named(new QCheckBox(tr("加密前备份原文件"), page1), "cbBackUp");
    cbBackUp->setChecked(true);
    auto* Label2 = Named(new QLabel(tr("加密文件打开时的提示信息："), page1), "Label2");
    edtInfo = Named(new QLineEdit(page1), "edtInfo");
    edtInfo->setMaxLength(52);
    // The prompt keeps 52 bytes of UTF-8, which is 17 Chinese characters.
    edtInfo->setToolTip(tr("<17个汉字"));
    auto* Label3 = Named(new QLabel(tr("输入密码："), page1), "Label3");
    edtPass = NewPasswordEdit("edtPass", page1);
    edtPass->setToolTip(tr("<14字节"));
    auto* Label4 = Named(new QLabel(tr("重复输入密码："), page1), "Label4");
    edtEnsurePass = NewPasswordEdit("edtEnsurePass", page1);
    btnEnCode = NewButton("btnEnCode", tr("加密(&E)"), page1);
    btnDecode = NewButton("btnDecode", tr("解密(&D)"), page1);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFileName, 1);
    fileRow->addWidget(btnOpenFile);
    auto* grid = new QGridLayout;
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(edtPass, 0, 1);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(edtEnsurePass, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(btnEnCode);
    actions->addWidget(btnDecode);
    auto* page1Layout = new QVBoxLayout(page1);
    page1Layout->setContentsMargins(8, 8, 8, 8);
    page1Layout->addWidget(Label1);
    page1Layout->addLayout(fileRow);
    page1Layout->addWidget(cbBackUp);
    page1Layout->addWidget(Label2);
    page1Layout->addWidget(edtInfo);
    page1Layout->addLayout(grid);
    page1Layout->addStretch();
    page1Layout->addLayout(actions);
    PageControl1->addTab(page1, tr("文件加密解密"));

    // A shared helper builds the settings tab. Its tick box, picture and two buttons are kept
    // under the member names the handlers below use.
    const VerbSettingsPage settings =
        AddVerbSettingsPage(PageControl1, tr("建立文件加密助手的快捷菜单，如下图(可执行文件有效)"),
                            ExeVerbCaption(), "btnOk", "Button1");
    cbAssoc = settings.tick;
    Image1 = settings.picture;
    btnOk = settings.ok;
    Button1 = settings.about;
    PageControl1->setCurrentIndex(0);

    btnClose = NewButton("btnClose", tr("关闭(&C)"), this);
    SB = NewStatusBar(this);

    LayOutPagesWindow(this, PageControl1, btnClose, SB);
    // A job whose window closes goes on to the end of its file without it.
    job_ = new WindowJob(this, WindowJob::OnClose::Finish, SB);
    // The classic 258 pixels are too low for this layout in the program font.
    setClientSize(354, 340);

    // The path doubles as the tooltip, so a long path stays readable in a narrow field.
    connect(edtFileName, &QLineEdit::textChanged, edtFileName, &QWidget::setToolTip);
    connect(btnOpenFile, &QToolButton::clicked, this, &TExeLockForm::btnOpenFileClick);
    connect(btnEnCode, &QPushButton::clicked, this, &TExeLockForm::btnEnCodeClick);
    connect(btnDecode, &QPushButton::clicked, this, &TExeLockForm::btnDecodeClick);
    connect(btnOk, &QPushButton::clicked, this, &TExeLockForm::btnOkClick);
    connect(Button1, &QPushButton::clicked, this, &TExeLockForm::Button1Click);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    // Without verb support, the tick and OK stay disabled, so nothing can be registered. Otherwise
    // the tick starts from what RegisterLockVerb(true, false) returns.
    if (LockVerbAvailable()) {
        cbAssoc->setChecked(RegisterLockVerb(true, false));
    } else {
        cbAssoc->setEnabled(false);
        btnOk->setEnabled(false);
    }
    // The default prompt is set before ResetState, which leaves edtInfo's text alone and clears
    // only the passwords.
    edtInfo->setText(tr("请输入密码"));
    ResetState();
}

bool TExeLockForm::busy() const {
    return job_->busy();
}

void TExeLockForm::SetStatus(const QString& text) {
    SB->showMessage(text);
}

// Enables all eight file-tab controls, clears both passwords and drops the default button.
// ShowLocked and ShowNotLocked then narrow this starting state.
void TExeLockForm::ResetState() {
    for (QWidget* w : std::initializer_list<QWidget*>{edtFileName, btnOpenFile, cbBackUp, edtInfo,
                                                      edtPass, edtEnsurePass, btnEnCode, btnDecode})
        w->setEnabled(true);
    edtPass->clear();
    edtEnsurePass->clear();
    btnEnCode->setDefault(false);
    btnDecode->setDefault(false);
    SetStatus(tr("请选择要加密的文件！"));
}

// Disables the same eight controls while a job runs. They come back on only through ResetState,
// which jobDone's call to inspect runs first.
void TExeLockForm::SetBusy() {
    for (QWidget* w : std::initializer_list<QWidget*>{edtFileName, btnOpenFile, cbBackUp, edtInfo,
                                                      edtPass, edtEnsurePass, btnEnCode, btnDecode})
        w->setEnabled(false);
}

// Nothing to unlock: Decode is off and Enter triggers Encode.
void TExeLockForm::ShowNotLocked() {
    btnDecode->setEnabled(false);
    btnEnCode->setDefault(true);
    SetStatus(tr("文件没有加密，可以加密。"));
}

// A locked file can only be unlocked. The repeated password, the prompt and the backup choice
// matter only for locking, so they are disabled and Enter triggers Decode.
void TExeLockForm::ShowLocked() {
    for (QWidget* w : std::initializer_list<QWidget*>{btnEnCode, edtEnsurePass, edtInfo, cbBackUp})
        w->setEnabled(false);
    btnDecode->setDefault(true);
    SetStatus(tr("文件已经加密，可以解密。"));
}

// Shows any refusal to the user, unlike jobDone's quiet re-inspection after a failure.
bool TExeLockForm::InspectFile(const QString& fileName) {
    return inspect(fileName, true);
}

bool TExeLockForm::inspect(const QString& fileName, bool tell) {
    ResetState();
    const Result<LockInspection> inspection = InspectLockFile(fileName);
    // A failed Result and a refusal reported by the inspection are treated alike: the message is
    // shown when tell is set, and the field is cleared.
    const QString refusal = inspection ? inspection->refusal : inspection.message();
    if (!refusal.isEmpty()) {
        if (tell) ShowWarning(refusal);
        edtFileName->clear();
        return false;
    }
    // A read-only file is accepted only when the user agrees and making it owner-writable
    // succeeds. Declining or failing also clears the file name.
    if (inspection->readOnly) {
        if (!AskYesNo(tr("文件属性只读，是否去掉只读属性后继续？"))) {
            edtFileName->clear();
            return false;
        }
        if (!OkOrShowError(MakeOwnerWritable(inspection->file))) {
            edtFileName->clear();
            return false;
        }
    }
    // The path InspectLockFile reports replaces whatever was typed, chosen or dropped.
    edtFileName->setText(inspection->file);
    if (inspection->locked)
        ShowLocked();
    else
        ShowNotLocked();
    return true;
}

void TExeLockForm::btnOpenFileClick() {
    OpenFileRequest request;
    request.title = tr("打开文件");
    request.filter = tr("可执行文件(*)");
    const QString file = ChooseOpenFile(this, request);
    // A cancelled dialog leaves the field and the controls unchanged.
    if (file.isEmpty()) return;
    edtFileName->setText(file);
    InspectFile(file);
}

bool TExeLockForm::checkFileAndPassword() {
    // Checked again here because the name field stays editable after inspection, so its text may
    // no longer name a file.
    if (!QFileInfo(edtFileName->text()).isFile()) {
        ShowInfo(tr("指定的文件不存在！"));
        return false;
    }
    if (edtPass->text().isEmpty()) {
        ShowInfo(tr("密码不能空！"));
        return false;
    }
    return true;
}

void TExeLockForm::btnEnCodeClick() {
    if (!checkFileAndPassword()) return;
    // The mismatch check comes before the password rules. An emptied prompt is restored to the
    // default, so a locked file always gets one.
    if (edtPass->text() != edtEnsurePass->text()) {
        ShowInfo(tr("两次输入的密码不一致，请检查并重新输入！"));
        return;
    }
    if (const Status password = CheckLockPassword(edtPass->text()); !password) {
        ShowInfo(password.message());
        return;
    }
    if (edtInfo->text().isEmpty()) edtInfo->setText(tr("请输入密码"));
    LockJob job;
    job.file = edtFileName->text();
    job.password = edtPass->text();
    job.prompt = edtInfo->text();
    job.backup = cbBackUp->isChecked();
    // Unlocking uses the same key field, Keys().lock.
    job.key = Keys().lock;
    // The job is captured by value, so the worker works on a snapshot of the fields taken at this
    // moment.
    startJob(job.file, true, tr("开始加密文件..."),
             [job](const LockProgress& progress) { return LockFile(job, progress); });
}

void TExeLockForm::btnDecodeClick() {
    if (!checkFileAndPassword()) return;
    UnlockJob job;
    job.file = edtFileName->text();
    job.password = edtPass->text();
    job.key = Keys().lock;
    startJob(job.file, false, tr("开始解密文件..."),
             [job](const LockProgress& progress) { return UnlockFile(job, progress); });
}

void TExeLockForm::startJob(const QString& file, bool locking, const QString& firstStatus,
                            std::function<LockOutcome(const LockProgress&)> work) {
    // Controls are disabled before the job starts, so the input cannot change until jobDone. The
    // worker's progress texts are emitted as the DetachableJob's status signal.
    SetBusy();
    SetStatus(firstStatus);
    job_->start(
        [work](DetachableJob& thread) {
            return work([&thread](const QString& text) { emit thread.status(text); });
        },
        [this, file, locking](const LockOutcome& outcome) { jobDone(outcome, file, locking); });
}

void TExeLockForm::jobDone(const LockOutcome& outcome, const QString& file, bool locking) {
    // Done is shown both as a message and in the status bar. Refusals and wrong passwords are
    // shown as warnings, refused replacements and other failures as errors.
    switch (outcome.kind) {
        case LockOutcome::Done: {
            const QString done = locking ? tr("文件加密完成！") : tr("文件解密完成！");
            ShowInfo(done);
            SetStatus(done);
            break;
        }
        case LockOutcome::Refused:
        case LockOutcome::WrongPassword:
            ShowWarning(outcome.message);
            break;
        case LockOutcome::ReplaceRefused:
        case LockOutcome::Failed:
            ShowError(outcome.message);
            break;
    }
    // After a failure inspection keeps quiet: what it would find has just been said.
    inspect(file, outcome.ok());
}

void TExeLockForm::btnOkClick() {
    if (!RegisterLockVerb(false, cbAssoc->isChecked())) return;  // the failure has been shown
    ShowInfo(tr("设置成功！"));
    // OK stays disabled after a success; nothing else in the form enables it again.
    btnOk->setEnabled(false);
}

void TExeLockForm::Button1Click() {
    ShowInfo(
        tr("deve - 文件加密助手\r\n\r\n给程序文件加上启动密码：加密后的程序启动时先要求输入密码。"
           "\r\n密码只是藏在文件里，并不是真正的加密，请不要把它当作保密手段。"));
}

void TExeLockForm::dragEnterEvent(QDragEnterEvent* event) {
    // Drags are refused while a job runs, so the file cannot change under it.
    if (event->mimeData()->hasUrls() && !busy()) event->acceptProposedAction();
}

void TExeLockForm::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL counts, and only when it is a local file.
    if (urls.isEmpty() || !urls.first().isLocalFile() || busy()) return;
    event->acceptProposedAction();
    const QString file = urls.first().toLocalFile();
    edtFileName->setText(file);
    InspectFile(file);
}

void ShowExeLock(int mode, QWidget* owner, const QString& file) {
    // Every mode except 2 goes through FeatureWindows with a factory for a new form, without a
    // file.
    if (mode != 2) {
        FeatureWindows().show(SlotName, [owner] { return new TExeLockForm(owner); });
        return;
    }
    {
        // Mode 2 runs its own form on the stack, modally. The inner block destroys the form before
        // WaitForDetachedJobs, so any job it left running is waited for after the window is gone.
        TExeLockForm form(owner);
        if (!file.isEmpty()) {
            form.edtFileName->setText(file);
            // The raw text is shown first, but the absolute path is what gets inspected. inspect
            // then replaces the shown text with the path it reports.
            form.InspectFile(QFileInfo(file).absoluteFilePath());
        }
        form.execModal();
    }
    WaitForDetachedJobs();
}

/*
 * A window that shreds one chosen file. The first tab picks the file and starts the job, a second
 * tab offers the file-manager action, and a status bar with a progress bar follows the work.
 * btnStartClick checks the file, asks for confirmation with No as the default, restores the
 * owner's write permission and passes a ShredJob to the WindowJob. The WindowJob runs ShredFile,
 * feeds its progress to the bar and hands the outcome to shredDone. ShowFileShredder either shows
 * the window of the feature or, from the command line, runs the form modally and waits for
 * detached jobs.
 */
#include "FileClrFrm.h"

#include "FileShred.h"

#include "core/MessageSink.h"
#include "core/Utils.h"
#include "gui/Controls.h"
#include "gui/FileDialogs.h"
#include "gui/ProgramStyle.h"
#include "gui/SingleWindow.h"
#include "gui/WindowJob.h"
#include "gui/kmwDateCtrl.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Key under which ShowFileShredder asks FeatureWindows to show this window.
const QString SlotName = QStringLiteral("TFileClrForm");

// Translated in the "TFileClrForm" context, while RegisterShredderVerb translates the same text in
// the "FileShred" context.
QString VerbCaption() {
    return QCoreApplication::translate("TFileClrForm", "用文件删除助手彻底删除(&D)");
}

}  // namespace

TFileClrForm::TFileClrForm(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("FileClrForm"));
    setWindowTitle(tr("文件删除助手"));

    PageControl1 = Named(new QTabWidget(this), "PageControl1");

    // ---- 文件彻底删除 ----
    auto* page1 = Named(new QWidget, "TabSheet1");
    Panel1 = Named(new QWidget(page1), "Panel1");
    Label1 = Named(
        new QLabel(tr("选择要彻底删除的文件(为慎重起见，此功能一次只能删除一个文件)："), Panel1),
        "Label1");
    Label1->setWordWrap(true);
    edtFileName = Named(new QLineEdit(Panel1), "edtFileName");
    edtFileName->setReadOnly(true);
    btnOpenFile = Named(new QToolButton(Panel1), "btnOpenFile");
    btnOpenFile->setAutoRaise(true);
    btnOpenFile->setToolTip(tr("打开文件"));
    btnOpenFile->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Label2 = Named(new QLabel(tr("在普通文件删除后，一般都能够使用文件恢复工具恢复文件的内容，"
                                 "文件彻底删除的作用就是：将您不用了的含有重要信息的文件彻底删除，"
                                 "不能通过任何文件恢复工具恢复，因此，使用此功能要慎重，"
                                 "一旦删除将无法恢复！！！"),
                              page1),
                   "Label2");
    Label2->setWordWrap(true);
    Label2->setTextFormat(Qt::PlainText);
    // Maroon whatever the skin says about labels, lightened where the skin is dark.
    KeepInkReadable(Label2, kmwColors::Maroon);
    btnStart = NewButton("btnStart", tr("开始删除(&S)"), page1);

    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Label1);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFileName, 1);
    fileRow->addWidget(btnOpenFile);
    panelLayout->addLayout(fileRow);
    auto* startRow = new QHBoxLayout;
    startRow->addStretch();
    startRow->addWidget(btnStart);
    auto* page1Layout = new QVBoxLayout(page1);
    page1Layout->setContentsMargins(8, 8, 8, 8);
    page1Layout->addWidget(Panel1);
    page1Layout->addWidget(Label2, 1, Qt::AlignTop);
    page1Layout->addLayout(startRow);
    PageControl1->addTab(page1, tr("文件彻底删除"));

    // The shared settings page returns its tick box and two buttons, stored under the member names
    // the connects below use.
    const VerbSettingsPage settings =
        AddVerbSettingsPage(PageControl1, tr("建立文件删除助手的快捷菜单，如下图"), VerbCaption(),
                            "Button1", "Button2");
    cbAssoc = settings.tick;
    Button1 = settings.ok;
    Button2 = settings.about;
    PageControl1->setCurrentIndex(0);

    btnClose = NewButton("btnClose", tr("关闭(&C)"), this);

    SB = NewStatusBar(this);
    PB = NewJobProgressBar(SB);

    LayOutPagesWindow(this, PageControl1, btnClose, SB);
    // A job whose window closes goes on to the end of the file without it.
    job_ = new WindowJob(this, WindowJob::OnClose::Finish, SB, PB, {btnStart, Panel1});
    // The warning takes five lines in the program font, more than the classic 260 pixels hold.
    KeepFittedHeight(this, 335, 260, {Label1, Label2});

    connect(btnOpenFile, &QToolButton::clicked, this, &TFileClrForm::btnOpenFileClick);
    connect(btnStart, &QPushButton::clicked, this, &TFileClrForm::btnStartClick);
    connect(Button1, &QPushButton::clicked, this, &TFileClrForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFileClrForm::Button2Click);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    // RegisterShredderVerb(true, false) only asks whether the action exists, so the tick box
    // starts out showing the current state.
    if (ShredderVerbAvailable()) {
        cbAssoc->setChecked(RegisterShredderVerb(true, false));
    } else {
        // This build has no file-manager actions to offer.
        cbAssoc->setEnabled(false);
        Button1->setEnabled(false);
    }
}

bool TFileClrForm::busy() const {
    return job_->busy();
}

void TFileClrForm::setFileName(const QString& file) {
    edtFileName->setText(file);
    // Clamped at zero, so fileSize() never reports a negative size for a file whose size could not
    // be read.
    fileSize_ = std::max<qint64>(GetFileSize64(file), 0);
}

void TFileClrForm::btnOpenFileClick() {
    OpenFileRequest request;
    request.title = tr("打开文件");
    const QString file = ChooseOpenFile(this, request);
    // An empty name from the dialog leaves the current choice and its size as they were.
    if (!file.isEmpty()) setFileName(file);
}

void TFileClrForm::btnStartClick() {
    const QString file = edtFileName->text().trimmed();
    // A link counts as the file it names only for the question below; the job refuses it.
    if (file.isEmpty() || (!QFileInfo(file).isFile() && !QFileInfo(file).isSymLink())) {
        ShowInfo(tr("请先选择要彻底删除的文件！"));
        return;
    }
    // The question names the file, and No is its default: an Enter meant for something else
    // must not destroy a file.
    QString question = tr("要彻底删除的文件：\r\n%1\r\n\r\n").arg(QDir::toNativeSeparators(file));
    // The hard-link lines are added only when ShredLinkWarning finds other names for the data.
    if (const QString links = ShredLinkWarning(file); !links.isEmpty())
        question += links + QStringLiteral("\r\n");
    question += tr("文件彻底删除后将不能被恢复，是否继续？");
    if (!AskYesNo(question, DefaultAnswer::No)) return;
    // ShredFile opens the file for reading and writing, so a missing owner write bit is restored
    // first; a failure is shown and nothing starts.
    if (!OkOrShowError(ClearReadOnly(file))) return;
    ShredJob job;
    job.file = file;
    // An empty target (all twenty names taken) makes ShredFile delete the file under its own name;
    // the rename itself refuses a name that appeared meanwhile.
    job.renameTarget = ShredRenameTarget(file);
    // The job is captured by value, so the worker does not read the form; each progress call is
    // passed on as the thread's progress signal, and the outcome goes to shredDone.
    job_->start(
        [job](DetachableJob& thread) {
            return ShredFile(
                job, [&thread](qint64 done, qint64 total) { emit thread.progress(done, total); });
        },
        [this](const ShredOutcome& outcome) { shredDone(outcome); });
}

void TFileClrForm::shredDone(const ShredOutcome& outcome) {
    // On success the field and size are cleared, so a second Start stops at the "choose a file
    // first" message instead of naming a deleted file.
    if (outcome.status.ok()) {
        edtFileName->clear();
        fileSize_ = 0;
        SB->showMessage(tr("文件彻底删除完毕！"));
    } else {
        SB->showMessage(tr("文件彻底删除失败！"));
        ShowError(outcome.status.message());
    }
}

void TFileClrForm::Button1Click() {
    // The action is written from the tick box only where this build offers actions; elsewhere the
    // button is disabled anyway.
    if (ShredderVerbAvailable()) RegisterShredderVerb(false, cbAssoc->isChecked());
}

void TFileClrForm::Button2Click() {
    ShowInfo(
        tr("deve - 文件彻底删除助手\r\n\r\n用零覆盖文件的全部内容并写入磁盘，"
           "再把文件改名后删除。\r\n固态硬盘和写时复制文件系统上能保证什么，请看帮助。"));
}

bool ShowFileShredder(QWidget* owner, bool commandLine, const QString& file) {
    // Without the command line the window is shown and the call returns at once.
    if (!commandLine) {
        FeatureWindows().show(SlotName, [owner] { return new TFileClrForm(owner); });
        return false;
    }
    // QFileInfo::isFile follows links, so a link to a file passes this check and is then refused
    // by ShredFile.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        ShowInfo(QCoreApplication::translate("TFileClrForm", "文件不存在！"));
        return false;
    }
    {
        // The braces destroy the form before the wait below.
        TFileClrForm form(owner);
        form.setFileName(QFileInfo(file).absoluteFilePath());
        form.execModal();
    }
    // A job whose window closed still finishes the file before the program ends.
    WaitForDetachedJobs();
    // Both ways end in false.
    return false;
}

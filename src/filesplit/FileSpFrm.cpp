/*
 * The file splitter's window: one page takes a file, a piece size with its unit and shows the
 * output folder, and a second page switches the file-manager action on or off. setFileName and
 * btnStartClick both refresh fileSize_ from the disk, and the edit's text-changed handler resets
 * it. btnStartClick checks the input, works out the piece size in bytes, creates the folder and
 * hands a SplitJob to the WindowJob worker, whose outcome comes back to splitDone.
 * ShowFileSplitter shows one shared window, or a modal one for a file named on the command line.
 */
#include "FileSpFrm.h"

#include "FileSplit.h"

#include "core/ErrorText.h"
#include "core/MessageSink.h"
#include "core/Utils.h"
#include "gui/Controls.h"
#include "gui/FileDialogs.h"
#include "gui/SingleWindow.h"
#include "gui/WindowJob.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>

namespace {

// Key under which FeatureWindows keeps the single splitter window, so a second request finds the
// open one.
const QString SlotName = QStringLiteral("TFileSpForm");
// Used by both the constructor and setFileName, so refitting after a new folder keeps the same
// width and minimum height.
constexpr int ClientWidth = 335;
constexpr int ClassicHeight = 260;

// Same source text as the action RegisterSplitterVerb registers, so the settings page shows the
// caption the file manager will show.
QString VerbCaption() {
    return QCoreApplication::translate("TFileSpForm", "用文件分割助手分割(&S)");
}

}  // namespace

TFileSpForm::TFileSpForm(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("FileSpForm"));
    setWindowTitle(tr("文件分割"));

    PageControl1 = Named(new QTabWidget(this), "PageControl1");

    // ---- 文件分割 ----
    auto* page1 = Named(new QWidget, "TabSheet1");
    Panel1 = Named(new QWidget(page1), "Panel1");
    edtFileName = Named(new QLineEdit(Panel1), "edtFileName");
    edtFileName->setReadOnly(true);
    btnOpenFile = Named(new QToolButton(Panel1), "btnOpenFile");
    btnOpenFile->setAutoRaise(true);
    btnOpenFile->setToolTip(tr("打开文件"));
    btnOpenFile->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    edtOriSize = Named(new QLineEdit(Panel1), "edtOriSize");
    edtOriSize->setReadOnly(true);
    edtNewSize = Named(new QLineEdit(Panel1), "edtNewSize");
    // Pasted text is held to digits as well as typed keys.
    edtNewSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtNewSize));
    // The filter beeps on and swallows rejected key presses; the validator alone would silently
    // ignore them.
    edtNewSize->installEventFilter(this);
    ComboBox1 = Named(new QComboBox(Panel1), "ComboBox1");
    ComboBox1->addItems({QStringLiteral("KB"), QStringLiteral("MB")});
    // Index 1, "MB", is the default; btnStartClick maps index 0 to 1024 and any other index to
    // 1048576.
    ComboBox1->setCurrentIndex(1);
    lblPath = Named(new QLabel(Panel1), "lblPath");
    lblPath->setWordWrap(true);
    lblPath->setTextFormat(Qt::PlainText);
    lblPath->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnStart = NewButton("btnStart", tr("开始分割(&S)"), page1);
    Button3 = NewButton("Button3", tr("查看结果(&V)"), page1);

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);
    grid->addWidget(new QLabel(tr("选择要分割的文件："), Panel1), 0, 0, 1, 3);
    grid->addWidget(edtFileName, 1, 0, 1, 2);
    grid->addWidget(btnOpenFile, 1, 2);
    grid->addWidget(new QLabel(tr("分割前文件大小："), Panel1), 2, 0);
    grid->addWidget(edtOriSize, 2, 1, 1, 2);
    grid->addWidget(new QLabel(tr("分割后的文件大小："), Panel1), 3, 0);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(edtNewSize, 1);
    sizeRow->addWidget(ComboBox1);
    grid->addLayout(sizeRow, 3, 1, 1, 2);
    grid->addWidget(new QLabel(tr("分割后文件保存的路径："), Panel1), 4, 0, 1, 3);
    grid->addWidget(lblPath, 5, 0, 1, 3);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);
    auto* startRow = new QHBoxLayout;
    startRow->addStretch();
    startRow->addWidget(btnStart);
    startRow->addWidget(Button3);
    auto* page1Layout = new QVBoxLayout(page1);
    page1Layout->setContentsMargins(8, 8, 8, 8);
    page1Layout->addWidget(Panel1, 1);
    page1Layout->addLayout(startRow);
    PageControl1->addTab(page1, tr("文件分割"));

    const VerbSettingsPage settings =
        AddVerbSettingsPage(PageControl1, tr("建立文件分割助手的快捷菜单，如下图"), VerbCaption(),
                            "Button1", "Button2");
    cbAssoc = settings.tick;
    Button1 = settings.ok;
    Button2 = settings.about;
    PageControl1->setCurrentIndex(0);

    btnClose = NewButton("btnClose", tr("关闭(&C)"), this);

    SB = NewStatusBar(this);
    PB = NewJobProgressBar(SB);

    LayOutPagesWindow(this, PageControl1, btnClose, SB);
    // Closing the window ends a split after the piece being written; what is written stays, no
    // scripts.
    job_ = new WindowJob(this, WindowJob::OnClose::Stop, SB, PB, {btnStart, Panel1});
    // The classic 260 pixels are less than the rows take in the program font and a skin's
    // padding; a window held below that squeezes the edits until they cut off their text.
    KeepFittedHeight(this, ClientWidth, ClassicHeight, {lblPath});

    connect(btnOpenFile, &QToolButton::clicked, this, &TFileSpForm::btnOpenFileClick);
    connect(btnStart, &QPushButton::clicked, this, &TFileSpForm::btnStartClick);
    connect(Button3, &QPushButton::clicked, this, &TFileSpForm::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TFileSpForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFileSpForm::Button2Click);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // edtFileName is read-only, so its text changes only through setFileName; a blank name also
    // drops the stored size, so a later start sees 0.
    connect(edtFileName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.trimmed().isEmpty()) return;
        fileSize_ = 0;
        edtOriSize->clear();
    });

    // A query-only call (true, false) changes nothing and only tells whether the action exists,
    // which sets the tick.
    if (SplitterVerbAvailable()) {
        cbAssoc->setChecked(RegisterSplitterVerb(true, false));
    } else {
        // This build has no file-manager actions to offer.
        cbAssoc->setEnabled(false);
        Button1->setEnabled(false);
    }
}

bool TFileSpForm::busy() const {
    return job_->busy();
}

void TFileSpForm::setFileName(const QString& file) {
    edtFileName->setText(file);
    // A negative answer from GetFileSize64 is held at 0, so the size field and the later division
    // never see a negative size.
    fileSize_ = std::max<qint64>(GetFileSize64(file), 0);
    edtOriSize->setText(FormatFileSize(fileSize_));
    lblPath->setText(SplitOutputFolder(file));
    FitHeight(this, ClientWidth, ClassicHeight, {lblPath});  // a long folder wraps
}

void TFileSpForm::btnOpenFileClick() {
    OpenFileRequest request;
    request.title = tr("打开文件");
    const QString file = ChooseOpenFile(this, request);
    // A cancelled dialog answers an empty name and leaves the current fields as they are.
    if (!file.isEmpty()) setFileName(file);
}

// Keys with text pass only as a single digit, backspace (8), tab (9), return (13) or delete (127);
// keys without text, such as the arrows, always pass. Returning true drops the key.
bool TFileSpForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtNewSize && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (!text.isEmpty()) {
            const QChar c = text.front();
            const bool allowed = (c >= u'0' && c <= u'9') || c == QChar(8) || c == QChar(9) ||
                                 c == QChar(13) || c == QChar(127);
            if (!allowed || text.size() > 1) {
                QApplication::beep();
                return true;
            }
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void TFileSpForm::btnStartClick() {
    const QString file = edtFileName->text().trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        ShowInfo(tr("请先选择要分割的文件！"));
        return;
    }
    // The size as it is now: the file may have changed since it was chosen.
    fileSize_ = std::max<qint64>(GetFileSize64(file), 0);
    edtOriSize->setText(FormatFileSize(fileSize_));
    bool number = false;
    const qint64 amount = edtNewSize->text().toLongLong(&number);
    const qint64 unit = ComboBox1->currentIndex() == 0 ? 1024 : 1048576;
    // An empty field or "0" fails here; the digits-only input already rules out signs.
    if (!number || amount < 1) {
        ShowInfo(tr("请指定分割后的文件大小！"));
        edtNewSize->setFocus();
        return;
    }
    // A size beyond 64 bits is larger than any file: "no need to split" below.
    const qint64 pieceSize = amount > std::numeric_limits<qint64>::max() / unit
                                 ? std::numeric_limits<qint64>::max()
                                 : amount * unit;
    // Integer division: a 5 GB file in 1 MB pieces gives 5120, so the user is asked. A piece at
    // least as big as the file gives 0 here and reaches the check below without a question.
    if (fileSize_ / pieceSize >= 1000 &&
        !AskYesNo(tr("按照文件大小和您指定的分割大小，文件将被\r\n分割成超过1000个，是否继续？")))
        return;
    // Equality counts too: a 10 MB file in 10 MB pieces would give one piece identical to the
    // file.
    if (pieceSize >= fileSize_) {
        ShowInfo(tr("按照您选择的文件和您指定的文件大小，此文件不需要分割！"));
        return;
    }
    // lblPath normally holds SplitOutputFolder's answer from setFileName, which already ends in
    // "/".
    QString folder = lblPath->text();
    if (folder.isEmpty()) folder = SplitOutputFolder(file);
    if (const Status made = MakeFolder(folder); !made) {
        ShowInfo(tr("创建文件保存路径失败！") + QStringLiteral("\r\n") + made.message());
        return;
    }
    // SplitJob expects the folder with a trailing "/", as piece paths are built by plain
    // concatenation.
    if (!folder.endsWith(u'/')) folder += u'/';

    SplitJob job;
    job.source = file;
    job.outputFolder = folder;
    job.baseName = SplitBaseName(file);
    job.pieceSize = pieceSize;
    // The job is copied into the worker lambda, so the work reads no widget. Progress travels as
    // the thread's signal, and the outcome goes to splitDone together with the base name the job
    // used.
    job_->start(
        [job](DetachableJob& thread) {
            return SplitFile(job, &thread.stopRequested(), [&thread](qint64 done, qint64 total) {
                emit thread.progress(done, total);
            });
        },
        [this, baseName = job.baseName](const SplitOutcome& outcome) {
            splitDone(outcome, baseName);
        });
}

// JoinTargetName renames the target when the base name is itself a piece name: "backup.7z.001"
// joins into "backup.7z_joined.001", and the user is told that name.
void TFileSpForm::splitDone(const SplitOutcome& outcome, const QString& baseName) {
    if (outcome.status.ok()) {
        SB->showMessage(tr("文件分割完毕！"));
        if (outcome.joinTarget != baseName)
            ShowInfo(tr("第一个分割文件与原文件同名，连接后的文件将命名为“%1”。")
                         .arg(outcome.joinTarget));
    } else {
        SB->showMessage(tr("文件分割失败！"));
        ShowError(outcome.status.message());
    }
}

// Nothing happens when the folder is blank or does not exist yet, for example before the first
// split.
void TFileSpForm::Button3Click() {
    const QString folder = lblPath->text();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// A non-query call makes or removes the action according to the tick.
void TFileSpForm::Button1Click() {
    if (SplitterVerbAvailable()) RegisterSplitterVerb(false, cbAssoc->isChecked());
}

void TFileSpForm::Button2Click() {
    ShowInfo(
        tr("deve - 文件分割助手\r\n\r\n把一个文件分割成指定大小的若干个文件，"
           "并在它们旁边写下重新连接它们的脚本：\r\n"
           "Windows 下运行 .bat 文件，Linux 等系统下运行 .sh 文件。"));
}

bool ShowFileSplitter(QWidget* owner, bool commandLine, const QString& file) {
    if (!commandLine) {
        FeatureWindows().show(SlotName, [owner] { return new TFileSpForm(owner); });
        return false;
    }
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        ShowInfo(QCoreApplication::translate("TFileSpForm", "文件不存在！"));
        return false;
    }
    {
        // The braces end the form's life at the close of the block, before the program waits for
        // its stopped job.
        TFileSpForm form(owner);
        // An absolute path makes SplitOutputFolder give a full folder, so lblPath and "查看结果" do
        // not depend on the working directory: "movie.avi" alone would give the relative "movie/".
        form.setFileName(QFileInfo(file).absoluteFilePath());
        form.execModal();
    }
    // A split the closing stopped still finishes its piece before the program goes on.
    WaitForDetachedJobs();
    return false;
}

// The windows of the screenshot tour as the user sees them, in every skin and without one:
// every text reads on what lies behind it, every text fits its control, and a control that
// cannot be used looks so. The windows are drawn offscreen and their pictures read.

#include "addressbook/TxlEditFrm.h"
#include "app/AboutFrm.h"
#include "app/Features.h"
#include "core/Clock.h"
#include "core/Credentials.h"
#include "core/Globals.h"
#include "core/MessageSink.h"
#include "gui/ExtPassWordFrm.h"
#include "gui/PassFrm.h"
#include "gui/ProgramStyle.h"
#include "gui/WaitFrm.h"
#include "hotkeys/HotKeyFrm.h"
#include "memdefrag/MemDrafFrm.h"
#include "messenger/NetMsgFrm.h"
#include "messenger/NetSendTransport.h"
#include "pwsafe/PwSaveEditFrm.h"
#include "reminders/TodayWarnFrm.h"
#include "reminders/WarnEditFrm.h"
#include "reminders/WarnInfoFrm.h"
#include "settings/SetFrm.h"
#include "support/ModalDriver.h"
#include "support/OpenSafe.h"
#include "support/Skins.h"
#include "support/TestSupport.h"
#include "urls/AddUrlClassFrm.h"
#include "urls/AddUrlFrm.h"
#include "users/LoginFrm.h"
#include "users/NewUserFrm.h"
#include "worklog/WorkLogEditFrm.h"
#include "worklog/WorkLogRecords.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// A window of the tour, shown (not modal), with the name its problems are reported under.
struct TourWindow {
    QString name;
    std::function<QWidget*()> open;
};

QList<QWidget*> VisibleWindows() {
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) shown << w;
    return shown;
}

// The window that a menu command opens.
QWidget* RunCommand(CommandId id) {
    const QList<QWidget*> before = VisibleWindows();
    Features().run(id);
    for (QWidget* w : VisibleWindows())
        if (!before.contains(w)) return w;
    return nullptr;
}

template <class Dialog>
QWidget* Shown(Dialog* dialog, const std::function<void(Dialog*)>& prepare = {}) {
    dialog->show();
    if (prepare) prepare(dialog);
    return dialog;
}

QList<TourWindow> Tour(int logId, Vault& safe) {
    QList<TourWindow> tour;
    for (const CommandId id :
         {Commands::Reminders, Commands::WorkLog, Commands::AddressBook, Commands::Calendar,
          Commands::IdCard, Commands::PostCode, Commands::AreaCode, Commands::Mobile,
          Commands::FileLock, Commands::FileSplit, Commands::FileShred, Commands::Urls,
          Commands::BrowserRestore, Commands::Messenger, Commands::SysInfo, Commands::HotKeys,
          Commands::Backup})
        tour.append({Features().caption(id), [id] { return RunCommand(id); }});
    tour.append({"关于", [] { return Shown(new TAboutForm); }});
    tour.append({"内存整理", [] { return Shown(new TMemDrafForm); }});
    tour.append({"设置", [] { return Shown(new TSetForm); }});
    tour.append(
        {"收到的消息", [] {
             return ShowNetMessage(
                 {"192.168.1.20", "李四", "pc-lisi", "下午三点在三楼会议室开会。", Now(), 2, {}});
         }});
    tour.append({"提醒编辑", [] {
                     return Shown<TWarnEditForm>(new TWarnEditForm,
                                                 [](TWarnEditForm* f) { f->Setup(-1, 0); });
                 }});
    tour.append({"今日提醒", [] { return Shown(new TTodayWarnForm); }});
    tour.append({"提醒信息", [] { return ShowWarnInfo(nullptr, "给客户回电话", true, 0); }});
    tour.append({"工作日志编辑", [] {
                     return Shown<TWorkLogEditForm>(new TWorkLogEditForm,
                                                    [](TWorkLogEditForm* f) { f->Setup(-1, 0); });
                 }});
    tour.append({"工作日志查看", [logId] {
                     return Shown<TWorkLogEditForm>(
                         new TWorkLogEditForm,
                         [logId](TWorkLogEditForm* f) { f->Setup(logId, 2); });
                 }});
    tour.append({"密码编辑", [&safe] {
                     return Shown<TPwSaveEditForm>(new TPwSaveEditForm(safe),
                                                   [](TPwSaveEditForm* f) { f->Setup(-1, 0); });
                 }});
    tour.append({"通讯录详细信息", [] { return Shown(new TTxlEditForm); }});
    tour.append(
        {"热键设置", [] {
             return Shown(new THotKeyForm(nullptr, {"文本编辑器", 0, "/usr/bin/gedit"}, false, 0));
         }});
    tour.append({"登录", [] { return Shown(new TLoginForm); }});
    tour.append({"新建用户", [] { return Shown(new TNewUserForm); }});
    tour.append({"校验密码", [] { return Shown(new TPassForm); }});
    tour.append({"校验两个密码", [] { return Shown(new TCheckPasswordForm); }});
    tour.append({"附加密码", [] { return Shown(new TExtPassWordForm); }});
    tour.append({"网址分类", [] { return Shown(new TUrlClassForm); }});
    tour.append({"网址", [] { return Shown(new TUrlForm); }});
    tour.append({"倒计时", [] {
                     return Shown<TWaitForm>(new TWaitForm, [](TWaitForm* f) {
                         f->lblWaitPrompt->setText("30秒后关闭计算机");
                     });
                 }});
    return tour;
}

QString NameOf(const QWidget* w) {
    if (!w->objectName().isEmpty()) return w->objectName();
    if (const auto* label = qobject_cast<const QLabel*>(w)) return "“" + label->text() + "”";
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return "“" + button->text() + "”";
    return QString::fromLatin1(w->metaObject()->className());
}

int Distance(const QColor& a, const QColor& b) {
    const int dr = a.red() - b.red(), dg = a.green() - b.green(), db = a.blue() - b.blue();
    return int(std::sqrt(double(dr * dr + dg * dg + db * db)));
}

// Whether `c` is a blend of `from` and `to`, as the smoothed edge of text in `to` on `from` is:
// every channel mixed in the same proportion.
bool IsBlend(const QColor& c, const QColor& from, const QColor& to) {
    const int d[3] = {to.red() - from.red(), to.green() - from.green(), to.blue() - from.blue()};
    const int f[3] = {from.red(), from.green(), from.blue()};
    const int v[3] = {c.red(), c.green(), c.blue()};
    int widest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(d[i]) > std::abs(d[widest])) widest = i;
    if (d[widest] == 0) return false;
    const double share = double(v[widest] - f[widest]) / d[widest];
    if (share < 0 || share > 1.05) return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(f[i] + share * d[i] - v[i]) > 16) return false;
    return true;
}

// The two colours of a text in `area` of the picture: the colour most of its pixels have, and
// the one furthest from it that is not a stray pixel (a stroke's full colour; smoothed edges are
// blends in between). Text and its background, in either order: in a tight button the text's
// strokes may outnumber each row of the button's gradient. The second is invalid where nothing
// stands out.
std::pair<QColor, QColor> TwoColours(const QImage& shot, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[shot.pixel(x, y)];
    QColor first;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            first = QColor::fromRgb(it.key());
        }
    QColor second;
    int furthest = 80;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const int d = Distance(QColor::fromRgb(it.key()), first);
        if (it.value() >= 3 && d > furthest) {
            furthest = d;
            second = QColor::fromRgb(it.key());
        }
    }
    return {first, second};
}

// The shown text of a control: mnemonics taken out.
QString WithoutMnemonics(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// A text of a control: where it may be drawn (the control cuts it off at `clip`), the part
// that lines of it fill when they are laid out (`lines`: the text's own area inside padding
// and indents), and the text. No text for a control whose text is not checked (none, a
// picture, rich text).
struct TextArea {
    QRect clip;
    QRect lines;
    QString text;
    bool wraps = false;
};

TextArea TextAreaOf(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull() ||
            (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(label->text())))
            return {};
        const int indent = label->indent() > 0 ? label->indent() : 0;
        const QRect r = label->contentsRect().adjusted(label->margin() + indent, label->margin(),
                                                       -label->margin(), -label->margin());
        const QString text = label->buddy() || label->text().contains(u'&')
                                 ? WithoutMnemonics(label->text())
                                 : label->text();
        return {label->rect(), r, text, label->wordWrap()};
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty()) return {};
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(w))
            element = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(w))
            element = QStyle::SE_RadioButtonContents;
        else if (!qobject_cast<const QPushButton*>(w))
            return {};
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QRect r = button->style()->subElementRect(element, &option, button);
        if (!button->icon().isNull()) r.adjust(button->iconSize().width() + 4, 0, 0, 0);
        return {button->rect(), r, WithoutMnemonics(button->text())};
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        if (edit->displayText().isEmpty()) return {};
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->contentsRect();
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(
                                                  QStyle::PM_DefaultFrameWidth, &option, edit)
                                            : 0;
        const QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        // An edit box scrolls its text sideways: only its height must fit.
        return {r, QRect(r.topLeft(), QSize(100000, r.height())), edit->displayText()};
    }
    return {};
}

// Pixels of the text's full colour on the first or last row of `clip`: a stroke that runs into
// the edge where the control cuts it (a descender, the foot of a Chinese character). The soft
// rim of a glyph that only touches the edge is a blend, lighter than the text.
bool CutAtTheEdge(const QImage& shot, const QRect& clip, const QColor& ink) {
    int onEdge = 0;
    for (const int y : {clip.top(), clip.bottom()})
        for (int x = clip.left(); x <= clip.right(); ++x) {
            if (!shot.rect().contains(x, y)) continue;
            onEdge += Distance(shot.pixelColor(x, y), ink) < 20;
        }
    return onEdge >= 3;
}

// What is wrong with the texts of `window` as it is drawn now.
QStringList Problems(QWidget* window, const QString& name) {
    QStringList problems;
    const QImage shot = window->grab().toImage();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window || w->visibleRegion().isEmpty())
            continue;
        const TextArea text = TextAreaOf(w);
        if (text.text.isEmpty()) continue;
        const QString where = name + "/" + NameOf(w);
        const QPoint at = w->mapTo(window, QPoint(0, 0));
        // The text's colour and what lies behind it, as drawn. The palette's colour where the
        // picture shows the text in it (fully, or smoothed: a blend of it and the background);
        // else the picture's own (a control's style sheet may paint in another colour).
        const QColor said = w->palette().color(
            w->isEnabled() ? QPalette::Active : QPalette::Disabled, w->foregroundRole());
        const auto [first, second] =
            TwoColours(shot, text.lines.intersected(w->rect()).translated(at));
        QColor ink = said, behind = first;
        if (Distance(first, said) < 40)
            behind = second;  // the strokes outnumber the background
        else if (second.isValid() && !IsBlend(second, first, said))
            ink = second;
        if (!text.wraps) {
            const int width =
                QFontMetrics(w->font())
                    .boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, text.text)
                    .width();
            if (width > text.lines.width() + 1)
                problems << QStringLiteral("%1: text too wide (%2 for %3)")
                                .arg(where)
                                .arg(width)
                                .arg(text.lines.width());
        }
        // Greyed on purpose: its look is checked below, and its faint text may match a frame.
        if (!w->isEnabled() || !second.isValid()) continue;
        if (CutAtTheEdge(shot, text.clip.translated(at), ink))
            problems << where + ": text cut off at the top or bottom";
        const double ratio = ContrastRatio(ink, behind);
        if (ratio < 4.5)
            problems << QStringLiteral("%1: contrast %2 (%3 on %4)")
                            .arg(where)
                            .arg(ratio, 0, 'f', 2)
                            .arg(ink.name(), behind.name());
    }
    // A field that cannot be used does not look like one that can.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isEnabled() || !w->isVisibleTo(window) || w->window() != window) continue;
        const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                           qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
        if (!field) continue;
        const QPalette::ColorRole role = w->foregroundRole();
        const QColor usable = w->palette().color(QPalette::Active, role);
        const QColor greyed = w->palette().color(QPalette::Disabled, role);
        if (ContrastRatio(usable, greyed) < 1.5)
            problems << QStringLiteral("%1/%2: looks usable though disabled (%3, usable %4)")
                            .arg(name, NameOf(w), greyed.name(), usable.name());
    }
    return problems;
}

// Every page of every page control of the window in turn.
QStringList ProblemsOnEveryPage(QWidget* window, const QString& name) {
    const QList<QTabWidget*> pageControls = window->findChildren<QTabWidget*>();
    if (pageControls.isEmpty()) return Problems(window, name);
    QStringList problems;
    for (QTabWidget* pages : pageControls) {
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            problems << Problems(window, name + "/" + pages->tabText(i));
        }
    }
    problems.removeDuplicates();
    return problems;
}

}  // namespace

class TestWindowLook : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    int logId = -1;
    std::unique_ptr<Vault> safe;

private slots:
    void initTestCase() {
        RegisterAllFeatures(Features());
        SetPasswordHashStrength(HashStrength::Minimum);
    }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SqlExec("Insert Into tblUser(FID, FName) Values(1, '张三')");
        SetCurUser(1);
        CurUserName = "张三";
        WorkLogEdit entry;
        entry.date = QDate(2026, 12, 13);
        entry.type = 1;
        entry.title = "周例会";
        entry.text = "会议决定下周一前提交计划书。";
        const auto saved = SaveWorkLog(-1, entry);
        QVERIFY(saved);
        logId = *saved;
        QVERIFY(data->dm()->AddCredential(1, "pw"));
        safe = OpenSafe();
    }
    void cleanup() {
        for (QWidget* w : VisibleWindows()) delete w;
        safe.reset();
        data.reset();
    }

    void textsReadAndFit_data() { AddSkinRows(); }
    void textsReadAndFit() {
        QFETCH(QString, styleSheet);
        AppliedSkin skin(styleSheet);
        MessageRecorder messages;  // a window that has something to say does not stop the walk
        QStringList problems;
        for (const TourWindow& tour : Tour(logId, *safe)) {
            QPointer<QWidget> window = tour.open();
            if (!window) {
                problems << tour.name + ": did not open";
                continue;
            }
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // Empty boxes as the user fills them, with the letters that reach lowest.
            for (QLineEdit* edit : window->findChildren<QLineEdit*>())
                if (edit->text().isEmpty() && edit->echoMode() == QLineEdit::Normal &&
                    !edit->inherits("THotKeyEdit"))
                    edit->setText(QStringLiteral("示例文件 gjpqy.txt"));
            problems << ProblemsOnEveryPage(window, tour.name);
            delete window.data();
        }
        for (const QString& problem : std::as_const(problems)) qWarning("%s", qPrintable(problem));
        QVERIFY2(problems.isEmpty(),
                 qPrintable(QStringLiteral("%1 problems, listed above").arg(problems.size())));
    }
};

QTEST_MAIN(TestWindowLook)
#include "tst_windowlook.moc"

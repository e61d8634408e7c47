#include "PxaApplication.h"

#include "core/DMUnit.h"
#include "gui/BaseFrm.h"
#include "gui/ProgramStyle.h"
#include "gui/WindowRules.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QWidget>

#include <exception>

PxaApplication::PxaApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QStringLiteral("kmwsoft"));
    setApplicationName(QStringLiteral("pxa"));
    setApplicationVersion(QStringLiteral(PXA_VERSION_TEXT));
    // No display name: Qt would append it to every window's title (" — 朗禾deve"), and the
    // windows' titles are their own ("登录", "万年历", "提示").
    setWindowIcon(QIcon(QStringLiteral(":/pxa/icons/pxa.svg")));
    // The tray program lives on when its last window closes; only "退出" ends it.
    setQuitOnLastWindowClosed(false);
    setFont(ProgramFont());
    // Before any skin, so that every skin's style sheet keeps what this style says ("*" for
    // each character of a password).
    setStyle(new ProgramStyle);
    // The interface is Chinese whatever the system's language: Qt's own texts (message box
    // buttons, edit menus, the file dialogs) and the dates and numbers it formats follow it.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    if (qtTranslator_.load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtTranslator_);
    InstallWindowRules();
    InstallMessageSink(&sink_);
    SetSkinApplier([this](const QString& styleSheet) {
        setStyleSheet(styleSheet);
        return true;
    });
}

PxaApplication::~PxaApplication() {
    SetSkinApplier({});
    InstallMessageSink(nullptr);
}

bool PxaApplication::notify(QObject* receiver, QEvent* event) {
    // Nothing of ours throws: failures travel as values. What can still arrive here (memory
    // exhausted, a fault in a library) leaves Qt's event dispatch in a state it does not
    // promise to recover from, so the program says so and leaves its event loop; every write
    // of the data is all-or-nothing, so nothing is half saved.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowError(tr("程序内部错误：%1\n程序将退出，已保存的数据不受影响。")
                      .arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        ShowError(tr("程序内部错误。\n程序将退出，已保存的数据不受影响。"));
    }
    exit(1);
    return false;
}

#include "PxaApplication.h"

#include "gui/BaseFrm.h"
#include "core/DMUnit.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QWidget>

#include <exception>

bool GuiMessageSink::message(Kind kind, const QString& caption, const QString& text) {
    QWidget* owner = QApplication::activeWindow();
    switch (kind) {
        case Kind::Info:
            QMessageBox::information(owner, caption, text);
            return true;
        case Kind::Error:
            QMessageBox::critical(owner, caption, text);
            return true;
        case Kind::Warning:
            QMessageBox::warning(owner, caption, text);
            return true;
        case Kind::Question:
            return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::Yes) == QMessageBox::Yes;
    }
    return false;
}

PxaApplication::PxaApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QStringLiteral("kmwsoft"));
    setApplicationName(QStringLiteral("pxa"));
    setApplicationVersion(QStringLiteral(PXA_VERSION_TEXT));
    setApplicationDisplayName(tr("朗禾deve"));
    setWindowIcon(QIcon(QStringLiteral(":/pxa/icons/pxa.svg")));
    // The tray program lives on when its last window closes; only "退出" ends it.
    setQuitOnLastWindowClosed(false);
    setFont(ProgramFont());
    // The interface is Chinese whatever the system's language: Qt's own texts (message box
    // buttons, edit menus) follow it.
    if (qtTranslator_.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                           QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtTranslator_);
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
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    return false;
}

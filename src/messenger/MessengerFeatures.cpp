// The messenger's place in the program: the menu command "网络信使" opens the send window,
// and the tray program's start step listens for messages (unless the user switched that off),
// says so once, and shows each message (see ShowNetMessage).

#include "NetMsgFrm.h"
#include "NetSendFrm.h"
#include "NetSendTransport.h"

#include "core/Options.h"
#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"
#include "gui/kmwTrayIconOk.h"

#include <QCoreApplication>
#include <QPointer>

void RegisterMessenger(FeatureRegistry& registry) {
    registry.addStartStep(StartPhase::Services, [](TrayHost& host) {
        QWidget* owner = host.mainForm();
        auto* listener = new TNetSendListener(owner);
        listener->makeRunning();
        QPointer<QWidget> window(owner);
        QObject::connect(listener, &TNetSendListener::messageReceived, listener,
                         [window](const NetMessage& message) { ShowNetMessage(message, window); });
        const NetSendSettings settings = LoadNetSendSettings();
        const Status status = listener->apply(settings);
        const QString title = QCoreApplication::translate("RegisterMessenger", "网络信使");
        // A taken port must not stop the tray program; the balloon says why no message will come.
        if (!status) {
            host.trayIcon()->ShowBalloon(title, status.message(), 2, 10);
            return;
        }
        // An open port is the user's to know of: the first time it opens, say where and how to
        // close it.
        if (listener->isListening() && !Option(Opt::NetSendNotice)) {
            host.trayIcon()->ShowBalloon(title, NetSendListenNotice(settings), 1, 20);
            SetOption(Opt::NetSendNotice, true);
        }
    });
    registry.addCommand(Commands::Messenger, QT_TRANSLATE_NOOP("Commands", "网络信使"), [](int) {
        QWidget* owner = Features().trayHost() ? Features().trayHost()->mainForm() : nullptr;
        FeatureWindows().show(QStringLiteral("TNetSendForm"),
                              [owner] { return new TNetSendForm(owner); });
    });
}

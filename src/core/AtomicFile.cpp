#include "AtomicFile.h"

#include "ErrorText.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace {
qint64 writeFaultAfter = -1;
}

void SetWriteFaultForTests(qint64 failAfterBytes) {
    writeFaultAfter = failAfterBytes;
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    QSaveFile file(path);
    const auto fail = [&](const QString& why) {
        file.cancelWriting();
        if (error)
            *error =
                QCoreApplication::translate("AtomicFile", "无法保存文件 %1：%2").arg(path, why);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail(FileErrorText(file));
    if (writeFaultAfter >= 0 && writeFaultAfter < data.size()) {
        file.write(data.constData(), writeFaultAfter);
        return fail(QCoreApplication::translate("AtomicFile", "磁盘已满"));
    }
    if (file.write(data) != data.size()) return fail(FileErrorText(file));
    if (!file.commit()) {
        if (error)
            *error = QCoreApplication::translate("AtomicFile", "无法保存文件 %1：%2")
                         .arg(path, FileErrorText(file));
        return false;
    }
    return true;
}

#include "qtplatforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

bool QTHASPLATFORM(const char *NAME) {
    // Where Qt looks: the folder that QT_QPA_PLATFORM_PLUGIN_PATH names, then
    // "platforms" in each of its library folders.
    QStringList folders;
    const QString named = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!named.isEmpty())
        folders << named;
    for (const QString &library : QCoreApplication::libraryPaths())
        folders << library + QStringLiteral("/platforms");
    const QString name = QString::fromUtf8(NAME);
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &file : dir.entryList(QDir::Files)) {
            QPluginLoader plugin(dir.absoluteFilePath(file));
            // The platforms that a plugin serves are in its metadata, read
            // without loading it; Qt matches them in any case.
            const QJsonArray keys = plugin.metaData()
                                        .value(QStringLiteral("MetaData"))
                                        .toObject()
                                        .value(QStringLiteral("Keys"))
                                        .toArray();
            for (const auto &key : keys)
                if (key.toString().compare(name, Qt::CaseInsensitive) == 0 && plugin.load())
                    return true;
        }
    }
    return false;
}

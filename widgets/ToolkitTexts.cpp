#include "ToolkitTexts.h"

#include <QCoreApplication>
#include <QTranslator>

void installGermanToolkitTexts(QCoreApplication& app) {
    // The catalogue lives in this static library, so its resources are registered by hand.
    Q_INIT_RESOURCE(toolkit_translations);
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral(":/translations/qtbase_de.qm"))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

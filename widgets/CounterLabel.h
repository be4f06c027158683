#pragma once

#include <QLabel>
#include <QString>

class QAccessibleInterface;

// A score label: it shows the bare number, and tells assistive technology what it counts, as
// "Richtig: 3". The name follows the text wherever the text is written; install
// accessibleFactory once so that it is used.
class CounterLabel final : public QLabel {
    Q_OBJECT

public:
    CounterLabel(QString counts, QWidget* parent);

    // "Richtig: 3": what the label counts, then the number it shows.
    QString spokenName() const;

    // For QAccessible::installFactory: the accessible interface of every CounterLabel.
    static QAccessibleInterface* accessibleFactory(const QString& className, QObject* object);

private:
    QString m_counts;
};

#include "CounterLabel.h"

#include <utility>

#include <QAccessibleWidget>

namespace {

// A label's interface whose name is the counter's spoken name; QLabel::setText already tells the
// accessibility bridge that the name changed.
class CounterAccessible final : public QAccessibleWidget {
public:
    explicit CounterAccessible(CounterLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return static_cast<const CounterLabel*>(object())->spokenName();
        }
        return QAccessibleWidget::text(t);
    }
};

}  // namespace

CounterLabel::CounterLabel(QString counts, QWidget* parent)
    : QLabel(parent), m_counts(std::move(counts)) {}

QString CounterLabel::spokenName() const {
    return m_counts + QStringLiteral(": ") + text();
}

QAccessibleInterface* CounterLabel::accessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("CounterLabel")) {
        if (auto* label = qobject_cast<CounterLabel*>(object)) {
            return new CounterAccessible(label);
        }
    }
    return nullptr;
}

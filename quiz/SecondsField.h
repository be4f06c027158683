#pragma once

#include <QObject>

class FrmMain;

// The snippet length: the seconds field txtSek and its spinner VScroll1 keep each other in step.
// Installs itself on the two controls.
class SecondsField final : public QObject {
public:
    explicit SecondsField(FrmMain& form);
    SecondsField(const SecondsField&) = delete;
    SecondsField& operator=(const SecondsField&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void spinnerChanged(int value);
    void textChanged(const QString& text);
    void showSpinnerValue();

    FrmMain& m_form;
};

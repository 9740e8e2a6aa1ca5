#pragma once

#include "onlineengine.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFnavonline_indy;
}

// The online client: the engine of the online reports, created unseen by the send operation,
// and the window that shows its requests, replies and working fields.
class TFnavonline_indy : public QDialog, public taxreport::OnlineEngine {
    Q_OBJECT
public:
    explicit TFnavonline_indy(QWidget* parent = nullptr);
    ~TFnavonline_indy() override;

    Ui::TFnavonline_indy* form() const { return ui.get(); }

    void btn_vegeClick(QObject* Sender = nullptr);

protected:
    void stateChanged() override;

private:
    std::unique_ptr<Ui::TFnavonline_indy> ui;
};

extern TFnavonline_indy* Fnavonline_indy;

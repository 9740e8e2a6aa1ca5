#pragma once

#include "onlineengine.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <memory>

namespace Ui {
class TFnavonline_indy;
}

namespace db {
class DatasetModel;
}

// The online client: the engine of the online reports, created unseen by the send operation and
// the scheduler, and the diagnostic window that shows its requests, replies and processing log and
// runs its operations one by one on the report chosen in the log.
class TFnavonline_indy : public QDialog, public taxreport::OnlineEngine {
    Q_OBJECT
public:
    explicit TFnavonline_indy(QWidget* parent = nullptr);
    ~TFnavonline_indy() override;

    Ui::TFnavonline_indy* form() const { return ui.get(); }

    void btn_vegeClick(QObject* Sender = nullptr);
    // Each time the window becomes active: the example invoice's work folder.
    void FormActivate();

protected:
    void stateChanged() override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::TFnavonline_indy> ui;
    db::DatasetModel* m_log = nullptr;
    QHash<QObject*, QStringList> m_shownPanes;
};

extern TFnavonline_indy* Fnavonline_indy;

#include "tfnavonline_indy.h"
#include "ui_tfnavonline_indy.h"

#include "shell/globals.h"

#include <QPushButton>

TFnavonline_indy* Fnavonline_indy = nullptr;

TFnavonline_indy::TFnavonline_indy(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFnavonline_indy>())
{
    ui->setupUi(this);
    const int size = shell::globals().font_size - 1;
    if (size > 0) {
        QFont f = font();
        f.setPointSize(size);
        setFont(f);
    }
    // the working fields are not offered to the user
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->TabRegAdatok), false);
    connect(ui->btn_vege, &QPushButton::clicked, this, [this] { btn_vegeClick(this); });
    Fnavonline_indy = this;
    FormCreate();
}

TFnavonline_indy::~TFnavonline_indy()
{
    if (Fnavonline_indy == this)
        Fnavonline_indy = nullptr;
}

void TFnavonline_indy::btn_vegeClick(QObject*)
{
    close();
}

void TFnavonline_indy::stateChanged()
{
    // the password and the keys are never shown: the fields only tell whether they are set
    const QString set = QStringLiteral("(beállítva)");
    ui->Ed_tecnikai_felh->setText(login());
    ui->Ed_tech_felh_jelszo->setPlaceholderText(m_password.isEmpty() ? QString() : set);
    ui->Ed_xml_alairo_kulcs->setPlaceholderText(m_signKey.isEmpty() ? QString() : set);
    ui->Ed_xml_cserekulcs->setPlaceholderText(m_exchangeKey.isEmpty() ? QString() : set);
    ui->ed_softwareid->setText(QString::fromLatin1(kSoftwareId));
    ui->Ed_requestid->setText(requestId);
    ui->ed_nav_cserekulcs->setText(encodedToken);
    ui->Ed_dekodolt_kulcs->setText(decodedToken);
    ui->Ed_TrasActionId->setText(transactionId);
    ui->m_tokenexchange->setPlainText(m_tokenexchange.join(QLatin1Char('\n')));
    ui->mhandshake->setPlainText(mhandshake.join(QLatin1Char('\n')));
    ui->M_futasido->setPlainText(M_futasido.join(QLatin1Char('\n')));
    ui->Mmanage_invoice_reply->setPlainText(Mmanage_invoice_reply.join(QLatin1Char('\n')));
    ui->M_transaction_result->setPlainText(M_transaction_result.join(QLatin1Char('\n')));
}

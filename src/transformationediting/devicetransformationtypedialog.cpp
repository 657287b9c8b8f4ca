#include "devicetransformationtypedialog.h"

#include "devicetransformationtypes.h"

#include <QLayout>
#include <QStringList>
#include <QTimer>

DeviceTransformationTypeDialog::DeviceTransformationTypeDialog(QWidget *parent,
                                                               DeviceTransformationTypes *deviceTransformationTypes)
    : QDialog(parent)
    , m_deviceTransformationTypes(deviceTransformationTypes)
{
    setupUi(this);
    connect(m_addPushButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelPushButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_transformationComboBox, QOverload<int>::of(&QComboBox::activated), this,
            &DeviceTransformationTypeDialog::typeActivated);

    m_transformationComboBox->clear();
    m_transformationDescription->setText(QString());

    if (!m_deviceTransformationTypes)
        return;
    QStringList names;
    for (int i = 0; i < m_deviceTransformationTypes->size(); ++i) {
        if (DeviceTransformationType *type = m_deviceTransformationTypes->deviceTransformationType(i))
            names.append(type->Name);
    }
    // By character codes: upper-case initials first.
    names.sort(Qt::CaseSensitive);
    m_transformationComboBox->addItems(names);

    // Once exec() has shown the window, so the description's height is
    // measured at the window's real width.
    if (m_deviceTransformationTypes->size() > 0)
        QTimer::singleShot(10, this, [this] { typeActivated(); });
}

DeviceTransformationTypeDialog::~DeviceTransformationTypeDialog() = default;

void DeviceTransformationTypeDialog::typeActivated(int)
{
    if (!m_deviceTransformationTypes)
        return;
    DeviceTransformationType *type =
        m_deviceTransformationTypes->deviceTransformationTypeWithName(m_transformationComboBox->currentText());
    if (!type)
        return;
    m_transformationDescription->setText(type->Description);
    // Apply the new text's minimum now: a window minimum still sized for a
    // longer description would otherwise keep the window from shrinking.
    if (layout())
        layout()->activate();
    int const descriptionHeight = m_transformationDescription->heightForWidth(m_transformationDescription->width());
    resize(width(), height() - m_transformationDescription->height() + descriptionHeight);
}

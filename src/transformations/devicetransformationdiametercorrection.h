/*
 * Holds the threshold and the two sets of intervals of a diameter correction, with calls that edit
 * them by position. Positions run from 0 and are valid until a removal or a clear; adding never
 * changes existing ones.
 */
#pragma once

#include "devicetransformation.h"

#include <QList>

// Corrects the variations of a stem-diameter input above a threshold rate,
// with forced corrections and ignored intervals.
class DeviceTransformationDiameterCorrection : public DeviceTransformationSingleChannel
{
public:
    DeviceTransformationDiameterCorrection();
    DeviceTransformationDiameterCorrection(int id, int deviceId, int deviceTransformationTypeId,
                                           int sortOrder);
    // The override compiles only because a base destructor is virtual.
    ~DeviceTransformationDiameterCorrection() override;

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    void clear() override;
    QString toolTip() override;

    // Puts the threshold back to 0.1 and drops the intervals. The constructors reach it too, so a
    // new object needs no extra call.
    void init();

    int addForcedCorrectionInterval(QDateTime start, QDateTime stop, double correction);
    bool removeForcedCorrectionInterval(int position);
    bool setForcedCorrectionIntervalStartDateTime(int position, QDateTime start);
    bool setForcedCorrectionIntervalStopDateTime(int position, QDateTime stop);
    // Returns a copy, so changing the result does not alter the stored interval; use the matching
    // setter for that.
    QDateTime forcedCorrectionIntervalStartDateTime(int position) const;
    QDateTime forcedCorrectionIntervalStopDateTime(int position) const;
    bool setForcedCorrectionIntervalCorrection(int position, double correction);
    double forcedCorrectionIntervalCorrection(int position) const;

    int addIgnoredInterval(QDateTime start, QDateTime stop);
    bool removeIgnoredInterval(int position);
    bool setIgnoredIntervalStartDateTime(int position, QDateTime start);
    bool setIgnoredIntervalStopDateTime(int position, QDateTime stop);
    QDateTime ignoredIntervalStartDateTime(int position) const;
    QDateTime ignoredIntervalStopDateTime(int position) const;

    // Per second.
    double Threshold = 0.1;
    // Parallel lists, changed only through the operations above.
    QList<QDateTime> forcedCorrectionIntervalStartDateTimes;
    QList<QDateTime> forcedCorrectionIntervalStopDateTimes;
    // Entry i belongs to the interval that starts and stops at entry i of the two lists above.
    QList<double> forcedCorrectionIntervalCorrections;
    QList<QDateTime> ignoredIntervalStartDateTimes;
    QList<QDateTime> ignoredIntervalStopDateTimes;

private:
    // Shared by stream() and parseElement(), so a new setting needs one entry there to be both
    // written and read.
    static XmlFields<DeviceTransformationDiameterCorrection> const &fields();
    void clearIntervals();
    bool isForced(int position) const;
    bool isIgnored(int position) const;
};

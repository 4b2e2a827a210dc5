#pragma once

// The network controllers of the reception, their channels and proxy reader channels, and the device
// types that the channels switch: the writes of the controller settings and device types screens, each
// in one unit of work, through the SQL helpers (logged, read-only database respected). None of these
// lists belongs to a club: every workstation sees every controller.

#include "dataset.h"
#include "deleteguard.h"

#include <QList>
#include <QString>

class DbConnection;

// What refers to a controller (rooms) and to a device type (channels, then products), in the order the
// delete guards count them.
extern const QList<RefColumn> ControllerRefTables;
extern const QList<RefColumn> DeviceTypeRefTables;

// A number typed into an edit: the whole number, 0 when the text is none.
int EditNumber(const QString& text);

class ControllerService {
public:
    explicit ControllerService(DbConnection& db);

    enum class Outcome {
        Done,       // the unit committed
        Added,      // a channel row was added
        Changed,    // an existing channel row took the new device type
        Referenced, // a delete refused: refTable names the first referring table
        Failed      // a database error (error())
    };

    // ---- Controllers ------------------------------------------------------------------------------
    // The first check a controller save fails: "er_vbip" without an address, "er_vbpo" without a
    // non-zero port, "er_vbch" without a non-zero channel count; empty when it passes. The address is
    // not checked for form.
    static QString CheckController(const QString& ip, const QString& port, const QString& channels);
    // A new controller of the club; its id, 0 on failure.
    int InsertController(const QString& ip, int port, int channels, int clubId);
    // The address, port and channel count (the club stays as it was).
    bool UpdateController(int id, const QString& ip, int port, int channels);
    // The first table that refers to the controller (a room), or that could not be counted; "" when none.
    QString ControllerInUse(int id);
    // The controller with its channels, in one unit, unless a room uses it; its proxy reader rows stay.
    Outcome DeleteController(int id, QString* refTable = nullptr);

    // ---- Channels and proxy readers ---------------------------------------------------------------
    // The controller's channel takes the device type; added when the controller has no such channel
    // (with usage time 0), else changed. The channel number is not compared with the channel count.
    Outcome SaveChannel(int controllerId, int channel, int deviceType);
    bool RemoveChannel(int controllerId, int channel);
    // The same for a proxy reader channel (no messages of its own).
    Outcome SaveProxy(int controllerId, int channel, int deviceType);
    bool RemoveProxy(int proxyId);

    // ---- Device types -----------------------------------------------------------------------------
    int InsertDeviceType(const QString& name, int delay, int alarm, int operating);
    bool UpdateDeviceType(int id, const QString& name, int delay, int alarm, int operating);
    // The channels (kv_vezerlo_chn), then the products (kv_cikk) of the type; proxy rows do not count.
    QString DeviceTypeInUse(int id);
    Outcome DeleteDeviceType(int id, QString* refTable = nullptr);

    // The database's text of the last failure.
    const QString& error() const { return m_error; }

private:
    Outcome deleteGuarded(const Sql& lock, const QList<RefColumn>& refs, const QList<Sql>& deletes, int id,
                          QString* refTable);
    bool exec(DataSet& q, const Sql& sql, bool insert = false);
    int lastInsertId(DataSet& q);

    DbConnection& m_db;
    QString m_error;
};

#pragma once

#include "money.h"

#include <QString>
#include <QtGlobal>

// The current client: his row of kv_users in table order, plus the names of his category, price
// category and media source, his display name, address and age. The fields carry the names of the
// columns they are read from. Filled by ClientService::FillClientRecord (ReadClient, the reception
// desk's load); reset as a whole (numbers 0, texts empty, flags false) when no client is found.
struct S_client {
    qint32 u_id = 0;
    qint32 u_kategoria = 0;
    qint32 u_arkategoria = 0; // 0: none (the default price category applies)
    QString u_vonalkod;       // bar code
    qint32 u_finger = 0;      // fingerprint id; NULL reads as 0
    QString u_tgsid;          // card id
    QString u_nevelotag;      // form of address
    QString u_vezeteknev;     // surname
    QString u_keresztnev;     // given name
    QString u_szuletett;      // birth date as YYYYMMDD, empty when not known
    double u_massag = 0;      // height
    double u_suly = 0;        // weight
    QString u_orszag;
    QString u_varos;
    QString u_irsz;
    QString u_ut;
    QString u_hsz;
    QString u_tel;
    QString u_fax;
    QString u_mobil;
    QString u_email;
    QString u_web;
    QString u_munkatel;
    QString u_munkahely;
    QString u_munkacim;
    QString u_adoszam;
    QString u_rendszam; // company code
    qint16 u_foglalhat = 0;
    QString u_fenykep; // photo file
    qint16 u_nyilatkozat = 0;
    QString u_megjegyzes;
    Money u_egyenleg; // balance: positive credit, negative debt
    qint16 u_nem = 0; // 0 man, 1 woman
    Money u_limit;
    QString u_lastlogin;
    qint32 u_sorszam = 0;
    qint32 kv_klubid = 0;
    bool u_inclub = false;
    QString uk_name;    // the category's name in the current language
    QString uk_chrcode; // the category's code
    QString ak_nev;     // the price category's name
    QString name;       // surname, a blank, given name
    QString cim;        // postcode, street, house number (no city)
    QString u_tagkod;   // member code
    qint32 age = 0;     // whole years from the birth date (1 January 1970 when not known) to today
    qint32 md_id = 0;
    QString md_media;
    QString u_szamlaszam;
    QString u_md5_azon;     // web identifier
    qint32 u_kedv_pont = 0; // loyalty points, for the price routine

    void reset() { *this = S_client(); }
};

-- The languages and the message texts of the application core.

INSERT INTO kv_nyelvek (ny_code, ny_leiras) VALUES
  ('HU', 'Magyar'),
  ('EN', 'English');

INSERT INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'KVstart', 'A Kelvorat elindult.'),
  ('EN', 'KVstart', 'Kelvorat has started.'),
  ('HU', 'KVLogin', 'Kérem, jelentkezzen be!'),
  ('EN', 'KVLogin', 'Please log in.'),
  ('HU', 'tm_chg', 'Megváltozott a rendszeridő.'),
  ('EN', 'tm_chg', 'The system time has changed.'),
  ('HU', 'dsp_chg', 'Megváltozott a képernyő beállítása.'),
  ('EN', 'dsp_chg', 'The display settings have changed.'),
  ('HU', 'usb_insert', 'Új meghajtó csatlakozott.'),
  ('EN', 'usb_insert', 'A drive was connected.'),
  ('HU', 'usb_remove', 'Egy eszközt eltávolítottak.'),
  ('EN', 'usb_remove', 'A device was removed.'),
  ('HU', 'stillupd', 'A programfrissítés még fut, a program most nem zárható be.'),
  ('EN', 'stillupd', 'The program update is still running; the program cannot be closed now.'),
  ('HU', 'kerdes', 'Kérdés'),
  ('EN', 'kerdes', 'Question'),
  ('HU', 'error', 'Hiba'),
  ('EN', 'error', 'Error'),
  ('HU', 'info', 'Információ'),
  ('EN', 'info', 'Information'),
  ('HU', 'ojnem', 'Saját magára vonatkozó tiltást nem oldhat fel.'),
  ('EN', 'ojnem', 'You cannot lift a restriction that applies to yourself.'),
  ('HU', 'delref', 'Nem törölhető, más adat hivatkozik rá:'),
  ('EN', 'delref', 'Cannot be deleted, other data refer to it:'),
  ('HU', 'foreign', 'Nem törölhető, mert más adatok hivatkoznak rá.'),
  ('EN', 'foreign', 'Cannot be deleted because other data refer to it.'),
  ('HU', 'foreign_e', 'Hibás hivatkozás: a kapcsolódó adat nem létezik.'),
  ('EN', 'foreign_e', 'Invalid reference: the related record does not exist.');

-- The quick-locate pop-up and the grid filter.
INSERT INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'e_quick', 'A gyorskereséshez nincs adatforrás'),
  ('EN', 'e_quick', 'No data source for the quick search'),
  ('HU', 'kizar', 'kizár'),
  ('EN', 'kizar', 'exclude'),
  ('HU', 'e_quickfilter', 'A gyorskeresés szűrője hibás'),
  ('EN', 'e_quickfilter', 'The quick search filter is invalid'),
  ('HU', 'e_fnum', 'A szűrő értéke nem szám'),
  ('EN', 'e_fnum', 'The filter value is not a number'),
  ('HU', 'e_fdate', 'A szűrő értéke nem dátum (éééé.hh.nn)'),
  ('EN', 'e_fdate', 'The filter value is not a date (yyyy.mm.dd)'),
  ('HU', 'e_filter', 'A szűrő nem alkalmazható'),
  ('EN', 'e_filter', 'The filter cannot be applied');

-- Message text of a database server that is a cluster node not ready for statements (it is joining the
-- cluster or is cut off from the other nodes).

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'db_notready', 'Az adatbázis-kiszolgáló most nem fogad műveletet (a fürt többi tagjához csatlakozik). Néhány másodperc múlva próbálja újra!'),
  ('EN', 'db_notready', 'The database server takes no operation at the moment (it is joining the other servers of its cluster). Try again in a few seconds!');

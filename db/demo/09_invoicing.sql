-- The demo club's third invoice type: advance invoices, numbered in the series of ordinary invoices.

INSERT INTO kv_szla_tipus (tipus_id, tipus_nev, tipus_fizmod, tipus_sorszamoszto, tipus_fix) VALUES
  (3, 'Előlegszámla', 1, 1, 0);

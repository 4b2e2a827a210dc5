-- The demo's second club, a club of the same company at another address: the club pickers, the
-- statistics' club filters and the invoices' seller block have two clubs to choose from. Other demo
-- files may add to it (hence INSERT IGNORE).

INSERT IGNORE INTO kv_klubid (ki_id, ki_name, ki_cim, ki_cegnev, ki_adoszam, ki_szamlaszam, ki_email) VALUES
  (2, 'Kelvorat Demo Klub Buda', '1012 Budapest, Példa tér 2.', 'Demo Sport Kft.', '12345678-2-42',
   '11111111-22222222-44444444', 'buda@demo-klub.example');

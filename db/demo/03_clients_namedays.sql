-- The name days of the demo clients' given names (the marked day is the main one) and the men's given
-- names that the member-list import knows. scripts/run adds today's date to Réka's days at every
-- start, so that the reception greets Horváth Réka.

INSERT INTO kv_nevnapok (nn_nev, nn_date) VALUES
  ('Péter', '02-22,04-27,06-29*'),
  ('Judit', '05-05*,12-22'),
  ('Eszter', '10-12*'),
  ('Gergely', '03-12*'),
  ('Réka', '10-20*'),
  ('Ádám', '12-24*'),
  ('Zsófia', '05-15*,09-30'),
  ('Bence', '03-25,06-21*'),
  ('Katalin', '04-29,11-25*'),
  ('László', '02-10,06-27*'),
  ('Dóra', '02-06*'),
  ('Tamás', '07-03,12-29*'),
  ('Anna', '07-26*,12-09'),
  ('Márk', '04-25*'),
  ('Viktória', '12-23*'),
  ('Gábor', '03-24,10-24*'),
  ('Lilla', '11-21*'),
  ('Krisztián', '12-04*'),
  ('Nóra', '02-28,10-21*'),
  ('Botond', '10-17*'),
  ('Flóra', '11-24*'),
  ('Lajos', '08-25*,10-05'),
  ('Dalma', '02-17*'),
  ('Barnabás', '06-11*'),
  ('Petra', '06-29*,10-19'),
  ('Máté', '09-21*'),
  ('Júlia', '04-08,05-22*'),
  ('Csaba', '12-05*'),
  ('Boglárka', '08-10*'),
  ('Levente', '11-14*'),
  ('Kinga', '07-24*'),
  ('Hanna', '03-09*,06-12'),
  ('Ferenc', '01-29,10-04*'),
  ('Emese', '09-30*'),
  ('Dániel', '07-21,12-11*'),
  ('Noémi', '05-16*');

INSERT INTO kv_nevek (nev) VALUES
  ('Péter'), ('Gergely'), ('Ádám'), ('Bence'), ('László'), ('Tamás'), ('Márk'), ('Gábor'), ('Krisztián'),
  ('Botond'), ('Lajos'), ('Barnabás'), ('Máté'), ('Csaba'), ('Levente'), ('Ferenc'), ('Dániel'), ('Zoltán');

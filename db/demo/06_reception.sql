-- The demo club's controllers: two device types and two controllers of four channels each. scripts/run
-- starts the controller simulator on these addresses and ports.

INSERT INTO kv_machine_type (mat_id, mat_type_name, mat_delay, mat_uzem, mat_riaszt) VALUES
  (1, 'Szolárium', 1, 10, 7),
  (2, 'Szauna', 0, 30, 0);

INSERT INTO kv_vezerlo (vh_id, vh_ip, vh_port, vh_channels, kv_klubid) VALUES
  (1, '127.0.0.2', 5101, 4, 1),
  (2, '127.0.0.3', 5101, 4, 1);

INSERT INTO kv_vezerlo_chn (vch_vh_id, vch_channel, vch_chn_type) VALUES
  (1, 1, 1), (1, 2, 1), (1, 3, 1), (1, 4, 2),
  (2, 1, 2), (2, 2, 2), (2, 3, 1), (2, 4, 1);

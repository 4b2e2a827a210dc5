-- The version of a new database.
INSERT INTO kv_version (ver_num) VALUES ('1.1');

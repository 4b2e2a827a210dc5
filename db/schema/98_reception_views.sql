-- Views of the reception that read tables of later subsystems (the buffet's sales), created once
-- every table is.

-- The money rows of a visit with the name key of their cash item type and the invoice of their
-- document: a pass for the pass types, a buffet sale for the buffet types.
CREATE OR REPLACE VIEW kw_penzmozgas AS
SELECT pi_id, pi_uid, pi_cash, pi_type, ptyp_name, pi_okid, pi_ptid,
       IFNULL(b_szamla, 0) AS b_szamla, IFNULL(bh_szamla, 0) AS bh_szamla
FROM kv_penz_info
LEFT OUTER JOIN kv_penztype ON ptyp_id = pi_type
LEFT OUTER JOIN kv_berletek ON pi_type IN (1, 9, 10, 17, 18, 25) AND b_id = pi_okid
LEFT OUTER JOIN kv_bufehead ON pi_type IN (2, 7, 8, 19, 20, 26) AND bh_id = pi_okid;

-- Indexes of the statistics: the daily statistics' bars and figures and the consumption ranking read
-- ranges of days from these, most of them from the index alone.

-- Distinct visitors of a period, of one club or of every club: the entries in day order with the club,
-- the client and the time (the club and the time window are tested in the index). One index serves
-- both: led by the club, a year of one club reads a third of the rows, but each entry at the desk
-- would write a sixth secondary index.
CREATE INDEX IF NOT EXISTS ix_kibe_lepesek_stat ON kv_kibe_lepesek (kb_irany, kb_datum, kv_klubid, kb_user, kb_idopont);

-- New clients of a club by day.
CREATE INDEX IF NOT EXISTS ix_users_club_reg_date ON kv_users (kv_klubid, u_reg_date);

-- The cash items of every club by time, with what the chart and the day's figures sum (the items of
-- one club come from ix_ptetel_club_date).
CREATE INDEX IF NOT EXISTS ix_ptetel_date ON kv_ptetel (pt_date, pt_type, pt_irany, pt_storno, pt_stornozott, pt_cash);

-- Buffet profit: the sales of a period that count, and their lines with what the profit needs.
CREATE INDEX IF NOT EXISTS ix_bufehead_stat ON kv_bufehead (bh_date, bh_storno, bh_stornozott);
CREATE INDEX IF NOT EXISTS ix_bufe_stat ON kv_bufe (b_head, kv_klubid, b_cikk, b_brutto, b_menny);

-- The consumption ranking: the buffet lines of a period with their client, sale and amount.
CREATE INDEX IF NOT EXISTS ix_bufe_date ON kv_bufe (b_date, b_userid, b_head, b_brutto);

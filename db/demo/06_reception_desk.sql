-- The reception desk in the demo: the senior group's note pops up (it holds the workstation's marker
-- POPUPCHR, "!!") when one of its members is identified.
UPDATE kv_ucsoportok SET ucs_megjegyzes = 'Kedd és csütörtök 10:00 !! Vérnyomásmérés belépés előtt'
WHERE ucs_id = 4;

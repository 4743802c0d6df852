CREATE INDEX IF NOT EXISTS measurements_carhistory ON measurements (id_carhistory)

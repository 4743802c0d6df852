CREATE INDEX IF NOT EXISTS carhistory_time ON carhistory (time)

CREATE INDEX IF NOT EXISTS measure_results_measurement ON measure_results (id_measurement)

CREATE TABLE IF NOT EXISTS vyx (schemaversion INT)

CREATE TEMP VIEW carhistory_view AS
SELECT c.name AS customer,
       c.licenseplate AS licenseplate,
       c.vehicleIdNumber AS vehicleIdNumber,
       c.time AS time,
       c.id AS carhistoryId,
       CASE WHEN mk.name LIKE 'Unknown' THEN mc.maker ELSE mk.name END AS make_name,
       CASE WHEN md.type LIKE 'Unknown' THEN mc.model ELSE md.type END AS model_type,
       md.hasAFS AS hasAFS,
       CASE WHEN md.type LIKE 'Unknown' THEN mc.kw ELSE md.kw END AS kw,
       CASE WHEN md.type LIKE 'Unknown' THEN mc.ccm ELSE md.ccm END AS ccm,
       CASE WHEN md.type LIKE 'Unknown' THEN mc.registrationDate
            ELSE (CASE md.year_from WHEN '0000-00-00' THEN '' ELSE substr(md.year_from, 3, 2) END)
                 || '-' ||
                 (CASE md.year_to WHEN '0000-00-00' THEN '' ELSE substr(md.year_to, 3, 2) END)
       END AS year,
       md.id AS modelId,
       md.id_make AS makeId,
       md.id_series AS seriesId
FROM carhistory c
INNER JOIN qxd.make mk ON c.id_make = mk.id
INNER JOIN qxd.model md ON c.id_model = md.id AND md.id_make = c.id_make AND md.id_series = c.id_series
LEFT JOIN manual_carinformation mc ON mc.id_carhistory = c.id
WHERE c.id IN (SELECT m.id_carhistory FROM measure_results r INNER JOIN measurements m ON m.id = r.id_measurement)
   OR mc.id_carhistory IS NOT NULL

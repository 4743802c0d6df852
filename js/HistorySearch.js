// What the car-history page searched for and chose, kept for the run, so
// that coming back from the report selection shows the same list.
.pragma library

// 0 licence plate, 1 customer, 2 VIN (the list's search columns), 3 date.
var mode = 0
var text = ""
var startDate = null
var endDate = null
// The carhistoryId of each chosen vehicle.
var selectedIds = []

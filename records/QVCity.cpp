#include "records/QVCity.h"

#include "records/LocationRows.h"
#include "vurorozod/QVDBGlobalSetting.h"

IMPLEMENT_LOCATION_DATA(CQVCityData)

IMPLEMENT_LOCATION_RECORD(CQVCity, CQVCityData, GetCityTableName)

void CQVCity::UpdateCityTableData(Ostrel::CADODatabase* /*source*/, Ostrel::CADODatabase* /*target*/) {}

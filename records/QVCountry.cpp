#include "records/QVCountry.h"

#include "records/LocationRows.h"
#include "vurorozod/QVDBGlobalSetting.h"

IMPLEMENT_LOCATION_DATA(CQVCountryData)

IMPLEMENT_LOCATION_RECORD(CQVCountry, CQVCountryData, GetCountryTableName)

void CQVCountry::UpdateCountryTableData(Ostrel::CADODatabase* /*source*/, Ostrel::CADODatabase* /*target*/) {}

#include "records/QVProvince.h"

#include "records/LocationRows.h"
#include "vurorozod/QVDBGlobalSetting.h"

IMPLEMENT_LOCATION_DATA(CQVProvinceData)

IMPLEMENT_LOCATION_RECORD(CQVProvince, CQVProvinceData, GetProvinceTableName)

void CQVProvince::UpdateProvinceTableData(Ostrel::CADODatabase* /*source*/, Ostrel::CADODatabase* /*target*/) {}

/* vodiduvor.h compiles as strict C99 (the build refuses a warning here): a host in C uses
   every type and function of it. */
#include "entry/vodiduvor.h"

#include <stdio.h>

int vdv_c99_host_prints_city(const char* uri, int64_t cityId);

int vdv_c99_host_prints_city(const char* uri, int64_t cityId) {
  vdv_catalogue* catalogue = NULL;
  vdv_record record = {0};
  vdv_place place = {0};
  int32_t count = 0;
  vdv_status status = vdv_open(uri, &catalogue);
  record.struct_size = sizeof record;
  place.struct_size = sizeof place;
  if (status == VDV_OK) status = vdv_city_by_id(catalogue, cityId, VDV_SOURCE_DESIGN_CODE, &record);
  if (status == VDV_OK) status = vdv_find(catalogue, record.CityName, -1, &count);
  if (status == VDV_OK && count > 0) status = vdv_item(catalogue, 0, &place);
  if (status == VDV_OK) status = vdv_nearest(catalogue, 45.0, 126.0, 1, VDV_SOURCE_DESIGN_CODE, &count);
  if (status == VDV_OK) status = vdv_countries(catalogue, &count);
  if (status == VDV_OK) status = vdv_provinces(catalogue, place.CountryId, &count);
  if (status == VDV_OK) status = vdv_cities(catalogue, place.ProvinceId, &count);
  if (status == VDV_OK)
    printf("%s %s %.0f %d\n", vdv_version(), record.CityName, record.XjDqy.value, record.DjSwPjFs.has_value);
  else
    printf("%s: %s\n", vdv_status_name(status), vdv_message(catalogue));
  vdv_close(catalogue);
  return status;
}

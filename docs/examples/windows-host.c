/* windows-host: a Windows host of the C interface. It opens the weather manager on a city, and
   prints the record of the city the user chooses with OK, or the status of the Cancel.
     windows-host [COUNTRY PROVINCE CITY]      (without names: on 中国/黑龙江/哈尔滨)
   The database: %VODIDUVOR_DB% (a URI, sqlite:C:\...\weather.db), else the default file
   %LOCALAPPDATA%\vodiduvor\weather.db, made with the national catalogue on first use.
   Built against the SDK, from its top folder, beside the DLLs in bin\ (MinGW-w64):
     x86_64-w64-mingw32-gcc -std=c99 -Wall -Wextra -municode docs/examples/windows-host.c -Iinclude -Llib -lVODiduvor -o bin/windows-host.exe
   (This file is UTF-8: MSVC needs /utf-8 for the names in it.) */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include <vodiduvor.h>

/* The module takes and gives UTF-8: the command line's UTF-16 words as UTF-8, or NULL. */
static char* utf8_of(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
  char* bytes = size > 0 ? malloc((size_t)size) : NULL;
  if (bytes != NULL && WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, size, NULL, NULL) != size) {
    free(bytes);
    bytes = NULL;
  }
  return bytes;
}

static void print_value(const char* name, vdv_value v, const char* unit) {
  if (v.has_value) printf("%s %.6g %s\n", name, v.value, unit);
  else printf("%s none\n", name);  /* the catalogue holds no value: not 0 */
}

int wmain(int argc, wchar_t** argv) {
  char* names[3] = {NULL, NULL, NULL};
  vdv_catalogue* catalogue = NULL;
  vdv_record city = {0};
  vdv_status status;
  int i;

  SetConsoleOutputCP(CP_UTF8);  /* the names are printed as UTF-8 */
  if (argc != 1 && argc != 4) {
    fprintf(stderr, "usage: windows-host [COUNTRY PROVINCE CITY]\n");
    return 2;
  }
  for (i = 0; i < 3; ++i) {
    names[i] = argc == 4 ? utf8_of(argv[i + 1]) : NULL;
    if (argc == 4 && names[i] == NULL) {
      fprintf(stderr, "windows-host: a name cannot be read\n");
      return 2;
    }
  }

  status = vdv_open(NULL, &catalogue);
  city.struct_size = sizeof city;
  if (status == VDV_OK)  /* 0: no parent window; a host passes its own HWND */
    status = vdv_pick_by_names(catalogue, argc == 4 ? names[0] : "中国", argc == 4 ? names[1] : "黑龙江",
                               argc == 4 ? names[2] : "哈尔滨", VDV_SOURCE_DESIGN_CODE, 0, &city);
  if (status == VDV_OK) {
    printf("%lld %s/%s/%s (table %d)\n", (long long)city.CId, city.CountryName, city.ProvinceName,
           city.CityName, (int)city.DataSource);
    print_value("DjCnSwGqWd", city.DjCnSwGqWd, "°C");  /* heating */
    print_value("DjKtSwGqWd", city.DjKtSwGqWd, "°C");  /* winter air conditioning */
    print_value("XjKtSwGqWd", city.XjKtSwGqWd, "°C");  /* summer air conditioning */
    print_value("XjDqy", city.XjDqy, "Pa");
    print_value("XjSwPjFs", city.XjSwPjFs, "m/s");
    printf("status %s\n", vdv_status_name(status));
  } else {
    printf("status %s: %s\n", vdv_status_name(status), vdv_message(catalogue));
  }
  vdv_close(catalogue);
  for (i = 0; i < 3; ++i) free(names[i]);
  return status == VDV_OK ? 0 : status == VDV_CANCELLED ? 1 : 2;
}

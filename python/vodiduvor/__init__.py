"""The outdoor design weather conditions of the VODiduvor module, from Python.

A thin layer over the module's C interface (vodiduvor.h) through ctypes::

    import vodiduvor

    with vodiduvor.open() as catalogue:          # the default database; or open("sqlite:/path")
        harbin = catalogue.show(names=("中国", "黑龙江", "哈尔滨"))
        harbin.XjDqy        # 98770.0 (Pa)
        harbin.XjSwPjFs     # None: the catalogue gives no value
        catalogue.find("广")                     # [Place(...), ...]
        catalogue.nearest(31.0, 121.0, count=3)  # degrees
        chosen = catalogue.pick(harbin.CId)      # the manager; None when cancelled

Records are City dataclasses with the C++ record's field names and units (JD and WD in radians,
pressures in Pa, relative humidities as fractions, temperatures in °C, wind speeds in m/s); a value
the catalogue does not hold is None. Failures raise Error (NotFound, DatabaseError, NoWindow,
WrongThread, ...) with the module's message. docs/python.md describes the package.
"""

import ctypes
import dataclasses
import os
from typing import List, Optional, Sequence, Tuple

from . import _library

__all__ = [
    "Catalogue", "City", "Place", "Error", "NotFound", "InvalidArgument", "DatabaseError", "NoWindow",
    "WrongThread", "Busy", "DESIGN_CODE", "HANDBOOK", "WEATHER_FIELDS", "PROVENANCE_TEXTS", "STATION_FIELDS",
    "MOIST_AIR_FIELDS", "open", "version", "show", "find",
    "nearest", "pick",
]

DESIGN_CODE = 0  # the national design code's table
HANDBOOK = 1     # the design handbook's table

# The weather values of a record, in the C record's order: name, Python type, meaning and unit.
# Written from the table of weather columns, as vodiduvor.h is (tests/docs holds them to it).
WEATHER_FIELDS: Tuple[Tuple[str, type, str], ...] = (
    # weather fields begin
    ("JD", float, "longitude, east positive; radians"),
    ("WD", float, "latitude, north positive; radians"),
    ("XjDqy", float, "summer atmospheric pressure; Pa"),
    ("XjKtSwGqWd", float, "summer outdoor dry-bulb temperature for air conditioning; °C"),
    ("XjKtSwSqWd", float, "summer outdoor wet-bulb temperature for air conditioning; °C"),
    ("XjKtRPjWd", float, "summer outdoor daily mean temperature for air conditioning; °C"),
    ("XjJsRJC", float, "summer design daily temperature range; °C"),
    ("XjSwPjFs", float, "summer mean outdoor wind speed; m/s"),
    ("XjKtDqTmDDj", int, "atmospheric clearness grade; grade, a whole number"),
    ("ZRYPjXdSd", float, "mean relative humidity of the hottest month; fraction"),
    ("XjTfSwGqWd", float, "summer outdoor dry-bulb temperature for ventilation; °C"),
    ("XjTfSwXdSd", float, "summer outdoor relative humidity for ventilation; fraction"),
    ("DjDqy", float, "winter atmospheric pressure; Pa"),
    ("DjCnSwGqWd", float, "winter outdoor design dry-bulb temperature for heating; °C"),
    ("DjKtSwGqWd", float, "winter outdoor design dry-bulb temperature for air conditioning; °C"),
    ("DjSwZdFxPjFs", float, "winter mean wind speed of the most frequent wind direction; m/s"),
    ("ZlYPjXdSd", float, "mean relative humidity of the coldest month (the winter air-conditioning relative humidity); fraction"),
    ("DjTfSwGqWd", float, "winter outdoor design temperature for ventilation; °C"),
    ("DjKtSwXdSd", float, "winter outdoor relative humidity for air conditioning; fraction"),
    ("DjSwPjFs", float, "winter mean outdoor wind speed; m/s"),
    ("DjLfStCxXz_N", float, "winter cold-air infiltration correction, north; factor"),
    ("DjLfStCxXz_NE", float, "winter cold-air infiltration correction, north-east; factor"),
    ("DjLfStCxXz_E", float, "winter cold-air infiltration correction, east; factor"),
    ("DjLfStCxXz_SE", float, "winter cold-air infiltration correction, south-east; factor"),
    ("DjLfStCxXz_S", float, "winter cold-air infiltration correction, south; factor"),
    ("DjLfStCxXz_SW", float, "winter cold-air infiltration correction, south-west; factor"),
    ("DjLfStCxXz_W", float, "winter cold-air infiltration correction, west; factor"),
    ("DjLfStCxXz_NW", float, "winter cold-air infiltration correction, north-west; factor"),
    ("DistrictCode", int, "building climate zone, 1 to 5; code, a whole number"),
    ("DBMNPJWD", float, "annual mean ground-surface temperature; °C"),
    ("DBMZRYPJWD", float, "hottest-month mean ground-surface temperature; °C"),
    ("DBMZLYPJWD", float, "coldest-month mean ground-surface temperature; °C"),
    # weather fields end
)

# After the weather values: where they come from, and what the national design code says of the
# row's station besides its design values; None where it is not known (a row a user added).
PROVENANCE_TEXTS = ("SourceTitle", "SourceEdition", "StatisticsPeriod", "StationName")
STATION_FIELDS: Tuple[Tuple[str, str], ...] = (
    ("StationElevationM", "the station's elevation above sea level; m"),
    ("StationAnnualMeanTempC", "its annual mean temperature; °C"),
    ("StationExtremeMaxC", "its extreme maximum temperature on record; °C"),
    ("StationExtremeMinC", "its extreme minimum temperature on record; °C"),
    ("StationMaxFrostDepthCm", "the greatest frost depth; cm"),
    ("StationWinterSunshinePct", "the winter sunshine percentage; percent"),
)

# The moist-air values of the design points that the record carries after the station's details,
# derived from them: name, meaning and unit.
MOIST_AIR_FIELDS: Tuple[Tuple[str, str], ...] = (
    ("SummerHumidityRatio", "summer air-conditioning point's humidity ratio; g per kg of dry air"),
    ("SummerEnthalpy", "its specific enthalpy; kJ per kg of dry air"),
    ("SummerDewPoint", "its dew point; °C"),
    ("WinterHumidityRatio", "winter air-conditioning point's humidity ratio; g per kg of dry air"),
    ("WinterEnthalpy", "its specific enthalpy; kJ per kg of dry air"),
)

# Status codes of vodiduvor.h.
_OK, _NOT_FOUND, _CANCELLED, _INVALID_ARGUMENT, _DATABASE_ERROR, _NO_WINDOW, _WRONG_THREAD, _BUSY, _NO_MEMORY = range(9)


class Error(Exception):
    """A call into the module failed: status is the C interface's code, message its one line."""

    def __init__(self, status: int, message: str):
        super().__init__(message)
        self.status = status
        self.message = message


class NotFound(Error, LookupError):
    """No city (province, country) of that id or those names."""


class InvalidArgument(Error, ValueError):
    """An argument the module refuses (a source other than 0 or 1, an empty text, a point off the globe)."""


class DatabaseError(Error):
    """The database cannot be opened or read."""


class NoWindow(Error):
    """The manager cannot open: no display, no window backend."""


class WrongThread(Error):
    """A window asked for off the program's main thread."""


class Busy(Error):
    """Another call into the module is running, or another database is open."""


_ERRORS = {
    _NOT_FOUND: NotFound, _INVALID_ARGUMENT: InvalidArgument, _DATABASE_ERROR: DatabaseError,
    _NO_WINDOW: NoWindow, _WRONG_THREAD: WrongThread, _BUSY: Busy,
}


class _Value(ctypes.Structure):
    _fields_ = [("value", ctypes.c_double), ("has_value", ctypes.c_int32), ("reserved", ctypes.c_int32)]


class _Record(ctypes.Structure):
    _fields_ = [
        ("struct_size", ctypes.c_uint32), ("has_row", ctypes.c_int32), ("CId", ctypes.c_int64),
        ("CountryName", ctypes.c_char_p), ("ProvinceName", ctypes.c_char_p), ("CityName", ctypes.c_char_p),
        ("DataSource", ctypes.c_int32), ("reserved", ctypes.c_int32),
    ] + [(name, _Value) for name, _, _ in WEATHER_FIELDS] + [
        (name, ctypes.c_char_p) for name in PROVENANCE_TEXTS
    ] + [
        ("StationId", ctypes.c_int64), ("has_provenance", ctypes.c_int32), ("UserChanged", ctypes.c_int32),
        ("UserChangedAt", ctypes.c_char_p),
    ] + [(name, _Value) for name, _ in STATION_FIELDS] + [(name, _Value) for name, _ in MOIST_AIR_FIELDS]


class _Place(ctypes.Structure):
    _fields_ = [
        ("struct_size", ctypes.c_uint32), ("level", ctypes.c_int32), ("CountryId", ctypes.c_int64),
        ("ProvinceId", ctypes.c_int64), ("CityId", ctypes.c_int64), ("CountryName", ctypes.c_char_p),
        ("ProvinceName", ctypes.c_char_p), ("CityName", ctypes.c_char_p), ("match", ctypes.c_int32),
        ("has_place", ctypes.c_int32), ("latitude_deg", ctypes.c_double), ("longitude_deg", ctypes.c_double),
        ("distance_km", ctypes.c_double),
    ]


City = dataclasses.make_dataclass(
    "City",
    [("CId", int), ("CountryName", str), ("ProvinceName", str), ("CityName", str), ("DataSource", int),
     ("has_row", bool)]
    + [(name, Optional[kind], dataclasses.field(default=None, metadata={"meaning": meaning}))
       for name, kind, meaning in WEATHER_FIELDS]
    + [(name, Optional[str], dataclasses.field(default=None)) for name in PROVENANCE_TEXTS]
    + [("StationId", Optional[int], dataclasses.field(default=None)),
       ("UserChanged", Optional[bool], dataclasses.field(default=None)),
       ("UserChangedAt", Optional[str], dataclasses.field(default=None))]
    + [(name, Optional[float], dataclasses.field(default=None, metadata={"meaning": meaning}))
       for name, meaning in STATION_FIELDS + MOIST_AIR_FIELDS],
    frozen=True,
)
City.__module__ = __name__
City.__doc__ = ("A city's record: its id and names, the data source of its values (DESIGN_CODE or HANDBOOK), "
                "whether it has a row there, the weather values in the record's units, None where the "
                "catalogue holds no value, then where the values come from and the station's details, None "
                "where that is not known.")


@dataclasses.dataclass(frozen=True)
class Place:
    """A country, province or city of a list, with the names above it ("" below its level)."""
    level: str  # "country", "province" or "city"
    CountryId: int
    ProvinceId: int
    CityId: int
    CountryName: str
    ProvinceName: str
    CityName: str
    match: Optional[int] = None          # find: 0 (the city's name is the text) to 8, lower is better
    latitude_deg: Optional[float] = None  # nearest: the city's place, degrees, north positive
    longitude_deg: Optional[float] = None  # degrees, east positive
    distance_km: Optional[float] = None   # great-circle distance from the point, km


_LEVELS = {1: "country", 2: "province", 3: "city"}


def _load():
    path = os.environ.get("VODIDUVOR_LIBRARY") or _library.path()
    lib = ctypes.CDLL(path)
    handle = ctypes.c_void_p
    signatures = {
        "vdv_version": (ctypes.c_char_p, []),
        "vdv_status_name": (ctypes.c_char_p, [ctypes.c_int32]),
        "vdv_open": (ctypes.c_int32, [ctypes.c_char_p, ctypes.POINTER(handle)]),
        "vdv_close": (None, [handle]),
        "vdv_message": (ctypes.c_char_p, [handle]),
        "vdv_city_by_id": (ctypes.c_int32, [handle, ctypes.c_int64, ctypes.c_int32, ctypes.POINTER(_Record)]),
        "vdv_city_by_names": (ctypes.c_int32, [handle, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p,
                                               ctypes.c_int32, ctypes.POINTER(_Record)]),
        "vdv_find": (ctypes.c_int32, [handle, ctypes.c_char_p, ctypes.c_int32, ctypes.POINTER(ctypes.c_int32)]),
        "vdv_nearest": (ctypes.c_int32, [handle, ctypes.c_double, ctypes.c_double, ctypes.c_int32, ctypes.c_int32,
                                         ctypes.POINTER(ctypes.c_int32)]),
        "vdv_countries": (ctypes.c_int32, [handle, ctypes.POINTER(ctypes.c_int32)]),
        "vdv_provinces": (ctypes.c_int32, [handle, ctypes.c_int64, ctypes.POINTER(ctypes.c_int32)]),
        "vdv_cities": (ctypes.c_int32, [handle, ctypes.c_int64, ctypes.POINTER(ctypes.c_int32)]),
        "vdv_item": (ctypes.c_int32, [handle, ctypes.c_int32, ctypes.POINTER(_Place)]),
        "vdv_pick": (ctypes.c_int32, [handle, ctypes.c_int64, ctypes.c_int32, ctypes.c_size_t,
                                      ctypes.POINTER(_Record)]),
        "vdv_pick_by_names": (ctypes.c_int32, [handle, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p,
                                               ctypes.c_int32, ctypes.c_size_t, ctypes.POINTER(_Record)]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(lib, name)
        function.restype = result
        function.argtypes = arguments
    return lib


_lib = None


def _c():
    global _lib
    if _lib is None:
        _lib = _load()
    return _lib


def _text(value: Optional[bytes]) -> str:
    return value.decode("utf-8") if value else ""


def _bytes(text: Optional[str]) -> Optional[bytes]:
    return None if text is None else text.encode("utf-8")


def version() -> str:
    """The module's version, "0.2.0"."""
    return _text(_c().vdv_version())


def _optional_text(value: Optional[bytes]) -> Optional[str]:
    return None if value is None else value.decode("utf-8")


def _city(record: _Record) -> City:
    values = {}
    for name, kind, _ in WEATHER_FIELDS:
        value = getattr(record, name)
        values[name] = kind(value.value) if value.has_value else None
    for name in PROVENANCE_TEXTS:
        values[name] = _optional_text(getattr(record, name))
    values["StationId"] = record.StationId or None
    # Whether a user changed the row is not known where the catalogue keeps no provenance for it (a
    # row an import added, an older catalogue): None then, as show's null.
    values["UserChanged"] = bool(record.UserChanged) if record.has_provenance else None
    values["UserChangedAt"] = _optional_text(record.UserChangedAt)
    for name, _ in STATION_FIELDS + MOIST_AIR_FIELDS:
        value = getattr(record, name)
        values[name] = value.value if value.has_value else None
    return City(CId=record.CId, CountryName=_text(record.CountryName), ProvinceName=_text(record.ProvinceName),
                CityName=_text(record.CityName), DataSource=record.DataSource, has_row=bool(record.has_row),
                **values)


def _new_record() -> _Record:
    record = _Record()
    record.struct_size = ctypes.sizeof(_Record)
    return record


class Catalogue:
    """An open catalogue: the module's database connection. Close it (or use it with "with")."""

    def __init__(self, uri: Optional[str] = None):
        self._handle = ctypes.c_void_p()
        status = _c().vdv_open(_bytes(uri), ctypes.byref(self._handle))
        if status != _OK:
            message = self._message()
            self.close()
            self._raise(status, message)

    def __enter__(self) -> "Catalogue":
        return self

    def __exit__(self, *exception) -> None:
        self.close()

    def __del__(self):
        self.close()

    def close(self) -> None:
        """Closes the handle; the last one closes the connection."""
        handle = getattr(self, "_handle", None)
        if handle:
            _c().vdv_close(handle)
            self._handle = ctypes.c_void_p()

    def _message(self) -> str:
        return _text(_c().vdv_message(self._handle)) if self._handle else "the catalogue is closed"

    @staticmethod
    def _raise(status: int, message: str):
        raise _ERRORS.get(status, Error)(status, message)

    def _check(self, status: int) -> None:
        if not self._handle:
            raise Error(_INVALID_ARGUMENT, "the catalogue is closed")
        if status != _OK:
            self._raise(status, self._message())

    def show(self, city_id: Optional[int] = None, *, names: Optional[Sequence[str]] = None,
             source: int = DESIGN_CODE) -> City:
        """The record of the city with that id, or of names (country, province, city), its values from the
        table of source: what the manager hands a host when the user confirms that city at once. Raises
        NotFound when there is no such city."""
        record = _new_record()
        if names is not None:
            country, province, city = names
            status = _c().vdv_city_by_names(self._handle, _bytes(country), _bytes(province), _bytes(city), source,
                                            ctypes.byref(record))
        elif city_id is not None:
            status = _c().vdv_city_by_id(self._handle, city_id, source, ctypes.byref(record))
        else:
            raise TypeError("show() needs a city id or names")
        self._check(status)
        return _city(record)

    def _items(self, count: ctypes.c_int32) -> List[Place]:
        places = []
        for index in range(count.value):
            item = _Place()
            item.struct_size = ctypes.sizeof(_Place)
            self._check(_c().vdv_item(self._handle, index, ctypes.byref(item)))
            near = bool(item.has_place)
            places.append(Place(
                level=_LEVELS.get(item.level, "city"), CountryId=item.CountryId, ProvinceId=item.ProvinceId,
                CityId=item.CityId, CountryName=_text(item.CountryName), ProvinceName=_text(item.ProvinceName),
                CityName=_text(item.CityName), match=None if near else item.match,
                latitude_deg=item.latitude_deg if near else None, longitude_deg=item.longitude_deg if near else None,
                distance_km=item.distance_km if near else None))
        return places

    def find(self, text: str, source: Optional[int] = None) -> List[Place]:
        """Cities whose own, province's or country's name contains text, best match first; source None for
        every city, DESIGN_CODE or HANDBOOK for those with a row in that table."""
        count = ctypes.c_int32()
        self._check(_c().vdv_find(self._handle, _bytes(text), -1 if source is None else source, ctypes.byref(count)))
        return self._items(count)

    def nearest(self, latitude_deg: float, longitude_deg: float, count: int = 5,
                source: int = DESIGN_CODE) -> List[Place]:
        """The count cities nearest to a point (degrees, north and east positive), nearest first."""
        found = ctypes.c_int32()
        self._check(_c().vdv_nearest(self._handle, latitude_deg, longitude_deg, count, source, ctypes.byref(found)))
        return self._items(found)

    def countries(self) -> List[Place]:
        count = ctypes.c_int32()
        self._check(_c().vdv_countries(self._handle, ctypes.byref(count)))
        return self._items(count)

    def provinces(self, country_id: int) -> List[Place]:
        count = ctypes.c_int32()
        self._check(_c().vdv_provinces(self._handle, country_id, ctypes.byref(count)))
        return self._items(count)

    def cities(self, province_id: int) -> List[Place]:
        count = ctypes.c_int32()
        self._check(_c().vdv_cities(self._handle, province_id, ctypes.byref(count)))
        return self._items(count)

    def pick(self, city_id: Optional[int] = None, *, names: Optional[Sequence[str]] = None,
             source: int = DESIGN_CODE, parent_window: int = 0) -> Optional[City]:
        """Opens the weather manager on the city with that id or of names, showing the table of source first,
        modal to parent_window (an X11 window id, an HWND; 0 for none). The city the user chose with OK, or
        None when they cancelled. Raises NoWindow without a display, WrongThread off the main thread."""
        record = _new_record()
        if names is not None:
            country, province, city = names
            status = _c().vdv_pick_by_names(self._handle, _bytes(country), _bytes(province), _bytes(city), source,
                                            parent_window, ctypes.byref(record))
        else:
            status = _c().vdv_pick(self._handle, city_id or 0, source, parent_window, ctypes.byref(record))
        if status == _CANCELLED:
            return None
        self._check(status)
        return _city(record)


def open(uri: Optional[str] = None) -> Catalogue:
    """Opens the catalogue at uri ("sqlite:PATH", "postgresql://…"), or the default database: $VODIDUVOR_DB,
    else the user's default file, made with the national catalogue on first use."""
    return Catalogue(uri)


def show(city_id: Optional[int] = None, *, names: Optional[Sequence[str]] = None, source: int = DESIGN_CODE,
         database: Optional[str] = None) -> City:
    """Catalogue.show on the catalogue at database (the default: None)."""
    with Catalogue(database) as catalogue:
        return catalogue.show(city_id, names=names, source=source)


def find(text: str, source: Optional[int] = None, *, database: Optional[str] = None) -> List[Place]:
    """Catalogue.find on the catalogue at database."""
    with Catalogue(database) as catalogue:
        return catalogue.find(text, source)


def nearest(latitude_deg: float, longitude_deg: float, count: int = 5, source: int = DESIGN_CODE, *,
            database: Optional[str] = None) -> List[Place]:
    """Catalogue.nearest on the catalogue at database."""
    with Catalogue(database) as catalogue:
        return catalogue.nearest(latitude_deg, longitude_deg, count, source)


def pick(city_id: Optional[int] = None, *, names: Optional[Sequence[str]] = None, source: int = DESIGN_CODE,
         parent_window: int = 0, database: Optional[str] = None) -> Optional[City]:
    """Catalogue.pick on the catalogue at database."""
    with Catalogue(database) as catalogue:
        return catalogue.pick(city_id, names=names, source=source, parent_window=parent_window)

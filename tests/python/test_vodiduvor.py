"""The Python package vodiduvor over the module's C interface: records as dataclasses with None for a
missing value, the lists, the errors, and the picker on the headless backend (scenario scripts) and
in the real window (keys through XTest)."""

import math
import os
import sqlite3
import subprocess
import sys
import textwrap
import threading

import pytest

import vodiduvor

SOURCE_DIR = os.environ.get("VDV_SOURCE_DIR", "")
MANAGER_TITLE = "气象参数管理器"


@pytest.fixture
def national(tmp_path, monkeypatch):
    """The default database in a data folder of the test: the national catalogue, made on first use."""
    monkeypatch.setenv("XDG_DATA_HOME", str(tmp_path / "data"))
    monkeypatch.delenv("VODIDUVOR_DB", raising=False)
    vodiduvor.open().close()  # made here, so that a child process finds it made
    return tmp_path


@pytest.fixture
def own(tmp_path):
    """A catalogue of our own: 广州 with a few values (a stored 0 among them) and 深圳 without a row."""
    path = tmp_path / "own.db"
    uri = "sqlite:" + str(path)
    with vodiduvor.open(uri) as catalogue:  # makes the tables
        assert catalogue.countries() == []
    db = sqlite3.connect(str(path))
    db.execute("insert into Country (Id, Name) values (1, '中国')")
    db.execute("insert into Province (Id, CId, Name) values (1, 1, '广东')")
    db.execute("insert into City (Id, PId, Name) values (1, 1, '广州'), (2, 1, '深圳')")
    # Table units: hPa and percent.
    db.execute("insert into Weather (CId, XjDqy, ZlYPjXdSd, XjSwPjFs, DistrictCode, JD, WD) "
               "values (1, 1004.0, 72.0, 0.0, 5, 113.3333, 23.1667)")
    db.commit()
    db.close()
    return uri


def test_harbin_has_the_catalogues_values_and_none_for_what_it_does_not_give(national):
    harbin = vodiduvor.show(names=("中国", "黑龙江", "哈尔滨"))
    assert isinstance(harbin, vodiduvor.City)
    assert (harbin.CId, harbin.CountryName, harbin.ProvinceName, harbin.CityName) == (56, "中国", "黑龙江", "哈尔滨")
    assert harbin.DataSource == vodiduvor.DESIGN_CODE and harbin.has_row
    assert harbin.XjDqy == pytest.approx(98770.0)  # 987.7 hPa
    assert harbin.DjKtSwXdSd == pytest.approx(0.73)
    assert harbin.WD == pytest.approx(math.radians(45.75))
    assert harbin.DistrictCode == 1 and isinstance(harbin.DistrictCode, int)  # 严寒地区A区, as the zones' table has it
    # The design points' moist air, derived from the values: 30.7 and 23.9 °C at 987.7 hPa.
    assert harbin.SummerHumidityRatio == pytest.approx(16.38, abs=0.01)  # g/kg of dry air
    assert harbin.SummerEnthalpy == pytest.approx(72.79, abs=0.01)  # kJ/kg of dry air
    assert harbin.WinterHumidityRatio == pytest.approx(0.302, abs=0.001)
    for missing in ("XjSwPjFs", "DjSwPjFs", "DjSwZdFxPjFs", "XjJsRJC", "ZRYPjXdSd", "XjKtDqTmDDj", "DjLfStCxXz_N"):
        assert getattr(harbin, missing) is None, missing
    assert vodiduvor.show(56) == harbin


def test_the_record_says_where_its_values_come_from_and_what_the_code_says_of_the_station(national):
    bazhou = vodiduvor.show(names=("中国", "河北", "廊坊（霸州）"))
    assert (bazhou.SourceTitle, bazhou.SourceEdition, bazhou.StatisticsPeriod) == (
        "民用建筑供暖通风与空气调节设计规范", "GB 50736-2012", "1971-2000")
    assert (bazhou.StationName, bazhou.StationId, bazhou.UserChanged, bazhou.UserChangedAt) == ("霸州", 54518, False, None)
    assert bazhou.StationElevationM == 9.0 and bazhou.StationExtremeMinC == -21.5
    handbook = vodiduvor.show(names=("中国", "河北", "廊坊（霸州）"), source=vodiduvor.HANDBOOK)
    assert (handbook.SourceEdition, handbook.StationId, handbook.StationElevationM) == (None, None, None)
    # Without a row, nor one of its own kept, whether a user changed it is not known: not False.
    assert handbook.UserChanged is None


def test_a_city_without_a_handbook_row_has_no_value_at_all(national):
    guangzhou = vodiduvor.show(names=("中国", "广东", "广州"), source=vodiduvor.HANDBOOK)
    assert not guangzhou.has_row
    assert guangzhou.DataSource == vodiduvor.HANDBOOK
    assert all(getattr(guangzhou, name) is None for name, _, _ in vodiduvor.WEATHER_FIELDS)
    assert all(getattr(guangzhou, name) is None for name, _ in vodiduvor.MOIST_AIR_FIELDS)


def test_a_stored_zero_is_a_value_and_an_empty_cell_is_none(own):
    with vodiduvor.open(own) as catalogue:
        guangzhou = catalogue.show(1)
        assert guangzhou.XjSwPjFs == 0.0
        assert guangzhou.XjDqy == pytest.approx(100400.0)
        assert guangzhou.ZlYPjXdSd == pytest.approx(0.72)
        assert guangzhou.DistrictCode == 5
        assert guangzhou.DjDqy is None and guangzhou.DjSwPjFs is None
        # A row written past the module keeps no provenance: who changed it is not known.
        assert guangzhou.UserChanged is None and guangzhou.SourceTitle is None
        assert not catalogue.show(2).has_row


@pytest.mark.parametrize("call, error, message", [
    (lambda c: c.show(99), vodiduvor.NotFound, "no city has the id 99"),
    (lambda c: c.show(names=("中国", "广东", "佛山")), vodiduvor.NotFound, 'no city of 中国/广东 is named "佛山"'),
    (lambda c: c.show(1, source=2), vodiduvor.InvalidArgument,
     "the data source 2 is neither 0 (design code) nor 1 (handbook)"),
    (lambda c: c.find(""), vodiduvor.InvalidArgument, "the text to find is empty"),
    (lambda c: c.nearest(95.0, 0.0), vodiduvor.InvalidArgument,
     "the point is not on the globe: a latitude lies within ±90 and a longitude within ±180 degrees"),
    (lambda c: c.provinces(7), vodiduvor.NotFound, "no country has the id 7"),
])
def test_failures_raise_the_modules_status_and_message(own, call, error, message):
    with vodiduvor.open(own) as catalogue:
        with pytest.raises(error) as raised:
            call(catalogue)
        assert raised.value.message == message
        assert str(raised.value) == message


def test_not_found_is_a_lookup_error_and_a_refused_argument_a_value_error(own):
    with vodiduvor.open(own) as catalogue:
        with pytest.raises(LookupError):
            catalogue.show(99)
        with pytest.raises(ValueError):
            catalogue.find("")


def test_a_database_that_cannot_be_used_says_why(tmp_path):
    corrupt = tmp_path / "corrupt.db"
    corrupt.write_bytes(b"x" * 4096)
    with pytest.raises(vodiduvor.DatabaseError) as raised:
        vodiduvor.open("sqlite:" + str(corrupt))
    assert "file is not a database" in raised.value.message
    assert corrupt.read_bytes() == b"x" * 4096


def test_find_nearest_and_the_levels_give_places(national):
    found = vodiduvor.find("哈尔滨")
    assert found[0] == vodiduvor.Place(level="city", CountryId=found[0].CountryId, ProvinceId=found[0].ProvinceId,
                                       CityId=56, CountryName="中国", ProvinceName="黑龙江", CityName="哈尔滨", match=0)
    near = vodiduvor.nearest(45.75, 126.7667, count=3)
    assert [place.CityId for place in near][0] == 56
    assert near[0].distance_km == pytest.approx(0.0, abs=1e-6)
    assert near[0].match is None and near[0].latitude_deg == pytest.approx(45.75)
    assert near[0].distance_km <= near[1].distance_km <= near[2].distance_km
    with vodiduvor.open() as catalogue:
        (china,) = catalogue.countries()
        assert (china.level, china.CountryName, china.ProvinceName) == ("country", "中国", "")
        heilongjiang = [p for p in catalogue.provinces(china.CountryId) if p.ProvinceName == "黑龙江"][0]
        cities = catalogue.cities(heilongjiang.ProvinceId)
        assert "哈尔滨" in [city.CityName for city in cities]
        assert {city.level for city in cities} == {"city"}


def run_python(code, environment, timeout=60):
    """Runs code in a python of its own (each process plays a scenario script from its first call)."""
    env = dict(os.environ)
    env.update(environment)
    return subprocess.Popen([sys.executable, "-c", textwrap.dedent(code)], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


PICK_HARBIN = """
    import vodiduvor
    city = vodiduvor.pick(56)
    print("cancelled" if city is None else f"{city.CId} {city.CityName} {city.XjSwPjFs} {city.DataSource}")
"""


@pytest.mark.parametrize("script, printed", [
    ("expect selected /中国/黑龙江/哈尔滨\nselect /中国/黑龙江/齐齐哈尔\nclick 1\n", "57 齐齐哈尔 None 0\n"),
    # The handbook table has no row for it: OK asks first.
    ("click 5112\nanswer OK\nclick 1\n", "56 哈尔滨 None 1\n"),
    ("click 2\n", "cancelled\n"),
])
def test_the_picker_plays_a_scenario_script_headless(national, tmp_path, script, printed):
    script_file = tmp_path / "script.txt"
    script_file.write_text(script, encoding="utf-8")
    process = run_python(PICK_HARBIN, {"VODIDUVOR_UI": "headless", "VODIDUVOR_UI_SCRIPT": str(script_file)})
    out, err = process.communicate(timeout=60)
    assert process.returncode == 0, err
    assert out == printed
    assert err == ""


def test_without_a_display_the_picker_raises_no_window(national, monkeypatch):
    monkeypatch.delenv("VODIDUVOR_UI", raising=False)
    monkeypatch.delenv("DISPLAY", raising=False)
    with pytest.raises(vodiduvor.NoWindow) as raised:
        vodiduvor.pick(56)
    assert raised.value.message.startswith("the weather manager cannot open: no display")


def test_off_the_main_thread_the_picker_raises_wrong_thread(national, monkeypatch):
    monkeypatch.setenv("VODIDUVOR_UI", "headless")
    raised = []

    def pick():
        try:
            vodiduvor.pick(56)
        except vodiduvor.Error as error:
            raised.append(error)

    thread = threading.Thread(target=pick)
    thread.start()
    thread.join()
    assert [type(error) for error in raised] == [vodiduvor.WrongThread]
    assert raised[0].message == ("called from a thread other than the program's main thread: "
                                 "windows open only on the main thread")


def test_the_picker_in_the_real_window_takes_the_city_chosen_with_the_keyboard(national):
    display = os.environ.get("VDV_TEST_DISPLAY")
    keys = os.environ.get("VDV_PRESS_KEYS")
    if not display or not keys:
        pytest.skip("no test display (scripts/test starts Xvfb) or no vdv_press_keys")
    environment = {"DISPLAY": display, "VODIDUVOR_UI": ""}
    process = run_python(PICK_HARBIN, environment)
    # Tab to the tree (past OK, Cancel and the four buttons under it), Down to the next city, OK.
    pressed = subprocess.run([keys, display, str(process.pid), MANAGER_TITLE] + ["Tab"] * 6 + ["Down", "Return"])
    out, err = process.communicate(timeout=60)
    assert pressed.returncode == 0, "the manager's window did not appear"
    assert process.returncode == 0, err
    assert out == "57 齐齐哈尔 None 0\n"

    process = run_python(PICK_HARBIN, environment)
    pressed = subprocess.run([keys, display, str(process.pid), MANAGER_TITLE, "Escape"])
    out, err = process.communicate(timeout=60)
    assert pressed.returncode == 0
    assert out == "cancelled\n"

#pragma once
// The catalogue one level at a time (records/CatalogueLevels.h), under the host's names.

#include "records/CatalogueLevels.h"

namespace host {

using Quelmor::AllCityPaths;
using Quelmor::CityPath;
using Quelmor::CityPathOf;
using Quelmor::CountryIdByName;
using Quelmor::ListCities;
using Quelmor::ListCountries;
using Quelmor::ListedCity;
using Quelmor::ListProvinces;
using Quelmor::Place;
using Quelmor::ProvinceIdByName;

}  // namespace host

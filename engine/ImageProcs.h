#pragma once
// The image procedures of a processor: the fixed effects table, one slot per procedure
// with its parameters, on/off state and priority, and the running order.
//
// Procedure names and captions are compared exactly, letter case significant; parameter
// keys ignore letter case (TEffParams).
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EffParams.h"
#include "engine/ImageEffect.h"
#include "engine/ParamKey.h"

namespace tw {

inline constexpr int EffectCount = 10;

// One row of the fixed effects table.
struct TEffect {
  std::string_view Name;     // keys the effect procedure, the preset sections, all access
  std::string_view Caption;  // the name users see
  int Priority;              // default place in the running order
  EffectProc Proc;           // the effect procedure
  std::span<const TParamKey* const> Params;  // the procedure's keys (ParamTable.h)
};

// Rotate, BC, Color, Text, WaterMark, Resize, Canvas, Crop, Shadow, Filter, in this order
// with default priorities 0 to 9.
extern const std::array<TEffect, EffectCount> Effects;

// The table row of the procedure with that name (matched exactly); throws TError
// "Unknown image procedure: " + name for any other name.
std::size_t ProcedureIndex(std::string_view name);

// One image procedure slot.
struct TImageProc {
  std::string Name;
  std::string Caption;
  TEffParams Params;
  bool Enabled = false;
  int Priority = 0;  // 0 runs first; values outside 0..9 never run

  // Runs the effect procedure on view when Enabled; nothing otherwise.
  void Apply(TVectorView& view) const;

  bool operator==(const TImageProc&) const = default;
};

using TArrImageProc = std::array<TImageProc, EffectCount>;

// The ten procedures, in table order. Parameter access by procedure name throws TError
// for a name that is not one of the ten (a programming error).
class TImageProcs {
 public:
  TImageProcs();

  TArrImageProc Items;
  int Count() const { return EffectCount; }

  TImageProc* FindByName(std::string_view name);
  const TImageProc* FindByName(std::string_view name) const;
  TImageProc* FindByCaption(std::string_view caption);
  const TImageProc* FindByCaption(std::string_view caption) const;

  std::string GetParamStr(std::string_view proc, std::string_view key,
                          std::string_view defaultValue) const;
  int GetParamInt(std::string_view proc, std::string_view key, int defaultValue) const;
  bool GetParamBool(std::string_view proc, std::string_view key, bool defaultValue) const;
  void SetParamStr(std::string_view proc, std::string_view key, std::string_view value);
  void SetParamBool(std::string_view proc, std::string_view key, bool value);
  // General number text with up to 15 significant digits: 5.0 is "5", 270.0 "270".
  void SetParamFloat(std::string_view proc, std::string_view key, double value);

  bool operator==(const TImageProcs&) const = default;

 private:
  TImageProc& Proc(std::string_view name);
  const TImageProc& Proc(std::string_view name) const;
};

// The enabled procedures in the order they run: by ascending Priority from 0 to 9, table
// order within one Priority; a Priority outside 0..9 never runs.
std::vector<const TImageProc*> RunningOrder(const TImageProcs& procs);

}  // namespace tw

#pragma once
// The presentation state of a showing. Values are compared as they are; the text
// form is the state's name alone, as the click handler's debug line shows it.

#include <string_view>

enum class STAGE_F { LOADING, LOADING_OK, MOVIE, STOP, END };

constexpr std::string_view toString(STAGE_F state) {
  switch (state) {
    case STAGE_F::LOADING:
      return "LOADING";
    case STAGE_F::LOADING_OK:
      return "LOADING_OK";
    case STAGE_F::MOVIE:
      return "MOVIE";
    case STAGE_F::STOP:
      return "STOP";
    case STAGE_F::END:
      return "END";
  }
  return "";
}

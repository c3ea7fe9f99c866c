/*
 * Opens an ICU converter whose error callback adds to the caller's counter and then lets ICU's
 * stock callback write the substitute. The counter's address is kept as the callback's context, so
 * counting happens during later conversions, not here.
 */
#include "text/counting_converter.h"

#include <unicode/ucnv_err.h>

#include "tavrin/errors.h"

namespace tavrin {

namespace {

void U_CALLCONV countAndSubstitute(const void* context, UConverterToUnicodeArgs* args,
                                   const char* codeUnits, int32_t length,
                                   UConverterCallbackReason reason, UErrorCode* err) {
  // Reasons up to UCNV_IRREGULAR are faulty input; the higher ones report reset, close or clone
  // and must not be counted.
  if (reason <= UCNV_IRREGULAR) ++*static_cast<std::size_t*>(const_cast<void*>(context));
  UCNV_TO_U_CALLBACK_SUBSTITUTE(nullptr, args, codeUnits, length, reason, err);
}

}  // namespace

icu::LocalUConverterPointer openCountingConverter(const char* icuName, const std::string& shownName,
                                                  std::size_t* badSequences) {
  UErrorCode status = U_ZERO_ERROR;
  icu::LocalUConverterPointer converter(ucnv_open(icuName, &status));
  if (U_FAILURE(status)) throw Error("ICU has no converter for " + shownName);
  ucnv_setToUCallBack(converter.getAlias(), countAndSubstitute, badSequences, nullptr, nullptr,
                      &status);
  if (U_FAILURE(status)) throw Error("cannot set up the ICU converter for " + shownName);
  return converter;
}

}  // namespace tavrin

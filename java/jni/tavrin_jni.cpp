// The native half of the Java binding (org.tavrin.Native): the C API of <tavrin/tavrin_c.h> behind
// JNI. Handles cross as Java longs; the Java classes own them and never pass one they freed. A
// document crosses as UTF-16 once per call and its tokens come back in two array copies (a
// packed int array and the terms' chars, replaced only when they are too small), never one per
// token.
//
// Ownership: a Worker (one native segmenter, its reused results and buffers) belongs to one Java
// Segmenter, which hands it to one thread at a time.
#include <jni.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "java_text.h"
#include "tavrin/tavrin_c.h"

namespace {

using tavrin_java::JavaText;

// The layout of org.tavrin.Tokens' int array: one record of kStride ints per token.
constexpr int kStride = 6;
enum Field {
  kKindFlags = 0,  // the kind, plus kColocated when the token is colocated
  kPosition = 1,
  kPositionLength = 2,  // the units the token spans (1 for a number or letter run)
  kStart = 3,           // offsets in chars of the text given
  kEnd = 4,
  kTextEnd = 5,  // where the token's text ends in the chars (it starts where the one before ends)
};
constexpr jint kColocated = 0x100;

// The flags of org.tavrin.TokenOptions, as Native.tokenize passes them.
constexpr jint kWholeRuns = 1;
constexpr jint kCharacterModel = 2;
constexpr jint kPinyin = 4;

struct Worker {
  tavrin_segmenter* segmenter = nullptr;
  tavrin_tokens* tokens = nullptr;
  JavaText text;
  std::vector<char16_t> terms;  // the tokens' texts, one after another
  std::vector<jint> ints;
};

jclass exceptionClass = nullptr;  // org.tavrin.TavrinException
jmethodID exceptionConstructor = nullptr;
jfieldID tokensInts = nullptr;  // org.tavrin.Tokens
jfieldID tokensChars = nullptr;

jstring utf8ToJava(JNIEnv* env, const char* text, std::size_t length) {
  std::u16string chars;
  tavrin_java::appendUtf16(text, length, chars);
  return env->NewString(reinterpret_cast<const jchar*>(chars.data()),
                        static_cast<jsize>(chars.size()));
}

// Raises org.tavrin.TavrinException(status, message); the message is the library's when it gave
// one, else the status's own text.
void throwTavrin(JNIEnv* env, int status, const char* message) {
  const char* text = message != nullptr ? message : tavrin_status_text(status);
  jstring jmessage = utf8ToJava(env, text, std::strlen(text));
  if (jmessage == nullptr) return;  // OutOfMemoryError is pending
  auto exception = static_cast<jthrowable>(
      env->NewObject(exceptionClass, exceptionConstructor, static_cast<jint>(status), jmessage));
  if (exception != nullptr) env->Throw(exception);
}

void throwStatus(JNIEnv* env, tavrin_status status, char* message) {
  throwTavrin(env, status, message);
  tavrin_message_free(message);
}

// A NUL-terminated copy of a Java byte array (a path as UTF-8), or "" for null.
std::string bytesToString(JNIEnv* env, jbyteArray bytes) {
  if (bytes == nullptr) return {};
  std::string out(static_cast<std::size_t>(env->GetArrayLength(bytes)), '\0');
  env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(out.size()),
                          reinterpret_cast<jbyte*>(out.data()));
  return out;
}

// The options of one call, made in this one place: the header's defaults (its initialiser where
// it has one, else all zero), then the call's fields.
tavrin_options makeOptions(jint mode, jint flags, jlong stopWords) {
#ifdef TAVRIN_OPTIONS_INIT
  tavrin_options options = TAVRIN_OPTIONS_INIT;
#else
  tavrin_options options;
  std::memset(&options, 0, sizeof options);
#endif
  options.mode = mode;
  options.whole_runs = (flags & kWholeRuns) != 0;
  options.character_model = (flags & kCharacterModel) != 0;
  options.pinyin = (flags & kPinyin) != 0;
  options.encoding = TAVRIN_ENCODING_UTF8;
  options.stop_words = reinterpret_cast<const tavrin_stop_words*>(stopWords);
  return options;
}

bool isHanKind(int kind) {
  return kind == TAVRIN_TOKEN_WORD || kind == TAVRIN_TOKEN_STRETCH || kind == TAVRIN_TOKEN_CHAR ||
         kind == TAVRIN_TOKEN_RUN;
}

// Grows the Java array in `field` of `out` to hold `needed` elements (half as much again, so that
// a reused Tokens stops growing). Returns the array, or null with an exception pending.
template <class Array, class New>
Array ensureArray(JNIEnv* env, jobject out, jfieldID field, Array array, std::size_t needed,
                  New newArray) {
  if (array != nullptr && static_cast<std::size_t>(env->GetArrayLength(array)) >= needed) {
    return array;
  }
  std::size_t size = needed + needed / 2 + 16;
  if (size > static_cast<std::size_t>(INT_MAX - 8)) size = needed;
  array = (env->*newArray)(static_cast<jsize>(size));
  if (array == nullptr) return nullptr;
  env->SetObjectField(out, field, array);
  return array;
}

// Tokenizes the worker's text (already converted) and fills `out`, whose arrays are `ints` and
// `chars` (replaced when too small). Returns the token count in the low 32 bits and the text's end
// position in the high ones; 0 with an exception pending on a failure.
jlong tokenizeInto(JNIEnv* env, Worker& worker, jint mode, jint flags, jlong stopWords, jobject out,
                   jintArray ints, jcharArray chars) {
  const tavrin_options options = makeOptions(mode, flags, stopWords);
  char* message = nullptr;
  const std::string_view utf8 = worker.text.utf8();
  const tavrin_status status = tavrin_tokenize(worker.segmenter, utf8.data(), utf8.size(), &options,
                                               worker.tokens, &message);
  if (status != TAVRIN_OK) {
    throwStatus(env, status, message);
    return 0;
  }
  const std::size_t count = tavrin_tokens_count(worker.tokens);
  const tavrin_token* tokens = tavrin_tokens_data(worker.tokens);
  // Never more chars than bytes: room for every token's text.
  std::size_t textBytes = 0;
  for (std::size_t i = 0; i < count; ++i) textBytes += tokens[i].length;
  // Buffers grown past 16 MB by a long text go back when a text needs under a quarter of them.
  constexpr std::size_t kKept = std::size_t{16} << 20;
  if (worker.terms.size() * 2 > kKept && textBytes < worker.terms.size() / 4) {
    std::vector<char16_t>().swap(worker.terms);
  }
  if (worker.ints.capacity() * 4 > kKept && count * kStride < worker.ints.capacity() / 4) {
    std::vector<jint>().swap(worker.ints);
  }
  worker.ints.resize(count * kStride);
  if (worker.terms.size() < textBytes) worker.terms.resize(textBytes);
  std::size_t termsSize = 0;
  jint endPosition = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const tavrin_token& t = tokens[i];
    jint* record = worker.ints.data() + i * kStride;
    jint units = 1;
    if (isHanKind(t.kind)) {
      units = static_cast<jint>(t.char_end - t.char_start);
    } else if (t.colocated) {
      // The pinyin of a Han token follows it at its place and spans its units.
      for (std::size_t k = i; k-- > 0 && tokens[k].position == t.position;) {
        if (tokens[k].start == t.start && tokens[k].end == t.end && isHanKind(tokens[k].kind)) {
          units = worker.ints[k * kStride + kPositionLength];
          break;
        }
      }
    }
    if (units < 1) units = 1;
    const auto position = static_cast<jint>(t.position);
    record[kKindFlags] = static_cast<jint>(t.kind) | (t.colocated ? kColocated : 0);
    record[kPosition] = position;
    record[kPositionLength] = units;
    record[kStart] = static_cast<jint>(worker.text.charOffset(t.char_start));
    record[kEnd] = static_cast<jint>(worker.text.charOffset(t.char_end));
    termsSize += tavrin_java::writeUtf16(t.text, t.length, worker.terms.data() + termsSize);
    record[kTextEnd] = static_cast<jint>(termsSize);
    if (position + units > endPosition) endPosition = position + units;
  }
  ints = ensureArray(env, out, tokensInts, ints, worker.ints.size(), &JNIEnv::NewIntArray);
  if (ints == nullptr) return 0;
  chars = ensureArray(env, out, tokensChars, chars, termsSize, &JNIEnv::NewCharArray);
  if (chars == nullptr) return 0;
  env->SetIntArrayRegion(ints, 0, static_cast<jsize>(worker.ints.size()), worker.ints.data());
  env->SetCharArrayRegion(chars, 0, static_cast<jsize>(termsSize),
                          reinterpret_cast<const jchar*>(worker.terms.data()));
  return static_cast<jlong>(count) | (static_cast<jlong>(endPosition) << 32);
}

Worker* workerOf(JNIEnv* env, jlong handle) {
  if (handle == 0) {
    throwTavrin(env, TAVRIN_ERROR_INVALID_ARGUMENT, "the segmenter is closed");
    return nullptr;
  }
  return reinterpret_cast<Worker*>(handle);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) != JNI_OK) return JNI_ERR;
  jclass exception = env->FindClass("org/tavrin/TavrinException");
  if (exception == nullptr) return JNI_ERR;
  exceptionClass = static_cast<jclass>(env->NewGlobalRef(exception));
  exceptionConstructor = env->GetMethodID(exceptionClass, "<init>", "(ILjava/lang/String;)V");
  jclass tokens = env->FindClass("org/tavrin/Tokens");
  if (exceptionConstructor == nullptr || tokens == nullptr) return JNI_ERR;
  tokensInts = env->GetFieldID(tokens, "ints", "[I");
  tokensChars = env->GetFieldID(tokens, "chars", "[C");
  if (tokensInts == nullptr || tokensChars == nullptr) return JNI_ERR;
  return JNI_VERSION_1_8;
}

JNIEXPORT jstring JNICALL Java_org_tavrin_Native_version(JNIEnv* env, jclass) {
  const char* version = tavrin_version();
  return utf8ToJava(env, version, std::strlen(version));
}

JNIEXPORT jlong JNICALL Java_org_tavrin_Native_dictionaryLoad(JNIEnv* env, jclass,
                                                              jbyteArray folder) {
  const std::string path = bytesToString(env, folder);
  tavrin_dictionary* dictionary = nullptr;
  char* message = nullptr;
  const tavrin_status status =
      tavrin_dictionary_load(path.empty() ? nullptr : path.c_str(), &dictionary, &message);
  if (status != TAVRIN_OK) {
    throwStatus(env, status, message);
    return 0;
  }
  return reinterpret_cast<jlong>(dictionary);
}

JNIEXPORT jlong JNICALL Java_org_tavrin_Native_dictionaryWithWordList(JNIEnv* env, jclass,
                                                                      jlong dictionary,
                                                                      jbyteArray file) {
  const std::string path = bytesToString(env, file);
  tavrin_dictionary* out = nullptr;
  char* message = nullptr;
  const tavrin_status status = tavrin_dictionary_with_word_list(
      reinterpret_cast<const tavrin_dictionary*>(dictionary), path.c_str(), &out, &message);
  if (status != TAVRIN_OK) {
    throwStatus(env, status, message);
    return 0;
  }
  return reinterpret_cast<jlong>(out);
}

JNIEXPORT void JNICALL Java_org_tavrin_Native_dictionaryFree(JNIEnv*, jclass, jlong dictionary) {
  tavrin_dictionary_free(reinterpret_cast<tavrin_dictionary*>(dictionary));
}

JNIEXPORT jstring JNICALL Java_org_tavrin_Native_dictionaryFolder(JNIEnv* env, jclass,
                                                                  jlong dictionary) {
  const char* folder =
      tavrin_dictionary_folder(reinterpret_cast<const tavrin_dictionary*>(dictionary));
  return folder == nullptr ? nullptr : utf8ToJava(env, folder, std::strlen(folder));
}

JNIEXPORT jobjectArray JNICALL Java_org_tavrin_Native_dictionaryWarnings(JNIEnv* env, jclass,
                                                                         jlong handle) {
  const auto* dictionary = reinterpret_cast<const tavrin_dictionary*>(handle);
  const std::size_t count = tavrin_dictionary_warning_count(dictionary);
  jclass stringClass = env->FindClass("java/lang/String");
  if (stringClass == nullptr) return nullptr;
  jobjectArray out = env->NewObjectArray(static_cast<jsize>(count), stringClass, nullptr);
  for (std::size_t i = 0; out != nullptr && i < count; ++i) {
    const char* warning = tavrin_dictionary_warning(dictionary, i);
    jstring text = utf8ToJava(env, warning, std::strlen(warning));
    if (text == nullptr) return nullptr;
    env->SetObjectArrayElement(out, static_cast<jsize>(i), text);
    env->DeleteLocalRef(text);
  }
  return out;
}

JNIEXPORT jboolean JNICALL Java_org_tavrin_Native_dictionaryContains(JNIEnv* env, jclass,
                                                                     jlong dictionary,
                                                                     jstring word) {
  const jsize length = env->GetStringLength(word);
  std::u16string chars(static_cast<std::size_t>(length), u'\0');
  env->GetStringRegion(word, 0, length, reinterpret_cast<jchar*>(chars.data()));
  JavaText text;
  text.assign(reinterpret_cast<const uint16_t*>(chars.data()), chars.size());
  return tavrin_dictionary_contains(reinterpret_cast<const tavrin_dictionary*>(dictionary),
                                    text.utf8().data(), text.utf8().size(),
                                    TAVRIN_ENCODING_UTF8) != 0
             ? JNI_TRUE
             : JNI_FALSE;
}

JNIEXPORT jlong JNICALL Java_org_tavrin_Native_stopWordsLoad(JNIEnv* env, jclass, jbyteArray file) {
  const std::string path = bytesToString(env, file);
  tavrin_stop_words* stopWords = nullptr;
  char* message = nullptr;
  const tavrin_status status = tavrin_stop_words_load(path.c_str(), &stopWords, &message);
  if (status != TAVRIN_OK) {
    throwStatus(env, status, message);
    return 0;
  }
  return reinterpret_cast<jlong>(stopWords);
}

JNIEXPORT void JNICALL Java_org_tavrin_Native_stopWordsFree(JNIEnv*, jclass, jlong stopWords) {
  tavrin_stop_words_free(reinterpret_cast<tavrin_stop_words*>(stopWords));
}

JNIEXPORT jlong JNICALL Java_org_tavrin_Native_workerNew(JNIEnv* env, jclass, jlong dictionary) {
  auto* worker = new (std::nothrow) Worker;
  if (worker == nullptr) {
    throwTavrin(env, TAVRIN_ERROR_NO_MEMORY, nullptr);
    return 0;
  }
  char* message = nullptr;
  const tavrin_status status = tavrin_segmenter_new(
      reinterpret_cast<const tavrin_dictionary*>(dictionary), &worker->segmenter, &message);
  if (status != TAVRIN_OK) {
    delete worker;
    throwStatus(env, status, message);
    return 0;
  }
  worker->tokens = tavrin_tokens_new();
  if (worker->tokens == nullptr) {
    tavrin_segmenter_free(worker->segmenter);
    delete worker;
    throwTavrin(env, TAVRIN_ERROR_NO_MEMORY, nullptr);
    return 0;
  }
  return reinterpret_cast<jlong>(worker);
}

JNIEXPORT void JNICALL Java_org_tavrin_Native_workerFree(JNIEnv*, jclass, jlong handle) {
  auto* worker = reinterpret_cast<Worker*>(handle);
  if (worker == nullptr) return;
  tavrin_tokens_free(worker->tokens);
  tavrin_segmenter_free(worker->segmenter);
  delete worker;
}

JNIEXPORT jlong JNICALL Java_org_tavrin_Native_tokenizeChars(JNIEnv* env, jclass, jlong handle,
                                                             jcharArray text, jint offset,
                                                             jint length, jint mode, jint flags,
                                                             jlong stopWords, jobject out,
                                                             jintArray ints, jcharArray chars) {
  Worker* worker = workerOf(env, handle);
  if (worker == nullptr) return 0;
  const jsize size = env->GetArrayLength(text);
  if (offset < 0 || length < 0 || offset > size - length) {
    throwTavrin(env, TAVRIN_ERROR_INVALID_ARGUMENT, "the text's offset and length lie outside it");
    return 0;
  }
  try {
    // The critical section only copies: no JNI call inside it, and the library runs after it.
    void* source = env->GetPrimitiveArrayCritical(text, nullptr);
    if (source == nullptr) return 0;  // OutOfMemoryError is pending
    try {
      worker->text.assign(static_cast<const uint16_t*>(source) + offset,
                          static_cast<std::size_t>(length));
    } catch (...) {
      env->ReleasePrimitiveArrayCritical(text, source, JNI_ABORT);
      throw;
    }
    env->ReleasePrimitiveArrayCritical(text, source, JNI_ABORT);
    return tokenizeInto(env, *worker, mode, flags, stopWords, out, ints, chars);
  } catch (const std::bad_alloc&) {
    throwTavrin(env, TAVRIN_ERROR_NO_MEMORY, nullptr);
    return 0;
  }
}

JNIEXPORT jlong JNICALL Java_org_tavrin_Native_tokenizeString(JNIEnv* env, jclass, jlong handle,
                                                              jstring text, jint mode, jint flags,
                                                              jlong stopWords, jobject out,
                                                              jintArray ints, jcharArray chars) {
  Worker* worker = workerOf(env, handle);
  if (worker == nullptr) return 0;
  try {
    const jsize length = env->GetStringLength(text);
    const jchar* source = env->GetStringCritical(text, nullptr);
    if (source == nullptr) return 0;
    try {
      worker->text.assign(reinterpret_cast<const uint16_t*>(source),
                          static_cast<std::size_t>(length));
    } catch (...) {
      env->ReleaseStringCritical(text, source);
      throw;
    }
    env->ReleaseStringCritical(text, source);
    return tokenizeInto(env, *worker, mode, flags, stopWords, out, ints, chars);
  } catch (const std::bad_alloc&) {
    throwTavrin(env, TAVRIN_ERROR_NO_MEMORY, nullptr);
    return 0;
  }
}

}  // extern "C"

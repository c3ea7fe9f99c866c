/*
 * Segments or tokenises many texts in the background and delivers the results through a Promise.
 * Arguments are first checked and copied on the JavaScript thread, as the workers may not touch
 * JavaScript values. The queued work then shares the texts out through one atomic counter, each
 * worker writing only to the result slot of the index it drew. Back on the JavaScript thread, the
 * slots are packed in input order and the Promise resolves, or it rejects with the first failure
 * recorded.
 */
#include "batch_work.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "addon.h"
#include "js_results.h"

namespace tavrin_node {
namespace {

// Exactly one of items_ and tokens_ is filled, depending on whether tokenOptions_ is set. The
// thread count is held between 1 and the number of texts: 8 threads for 3 texts become 3, and an
// empty batch still gets 1. That count reads texts_, not the moved-from parameter, so texts_ must
// stay declared before threads_.
class BatchWork : public Napi::AsyncWorker {
 public:
  BatchWork(Napi::Env env, const tavrin::Dictionary& dictionary, std::vector<std::u16string> texts,
            unsigned threads, const tavrin::TokenOptions* tokenOptions)
      : Napi::AsyncWorker(env, "tavrin.batch"),
        deferred_(Napi::Promise::Deferred::New(env)),
        dictionary_(dictionary),
        texts_(std::move(texts)),
        threads_(std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(texts_.size())))) {
    if (tokenOptions) {
      // Copied, so the caller's options need not outlive the constructor. The result vectors get
      // their full size here because workers write to their slots concurrently, and growing a
      // vector would move the slots under them.
      tokenOptions_ = *tokenOptions;
      tokens_.resize(texts_.size());
    } else {
      items_.resize(texts_.size());
    }
  }

  Napi::Promise promise() const { return deferred_.Promise(); }

  void Execute() override {
    // One worker needs no thread of its own and runs directly on the pool thread that called
    // Execute.
    if (threads_ == 1) {
      work();
    } else {
      std::vector<std::thread> pool;
      pool.reserve(threads_);
      for (unsigned t = 0; t < threads_; ++t) pool.emplace_back([this] { work(); });
      for (std::thread& t : pool) t.join();
    }
    // Read without the lock, since every worker has finished by now. Setting an error makes
    // node-addon-api call OnError instead of OnOK.
    if (failure_) SetError(failure_->what());
  }

  void OnOK() override {
    Napi::Env env = Env();
    Napi::HandleScope scope(env);
    std::size_t n = texts_.size();
    Napi::Array out = Napi::Array::New(env, n);
    std::string scratch;
    for (std::size_t i = 0; i < n; ++i) {
      // Each result goes as soon as it is made, so the batch does not hold both copies at once.
      if (tokenOptions_) {
        out.Set(static_cast<uint32_t>(i), packedTokens(env, tokens_[i], scratch));
        tokens_[i] = tavrin::Tokens();
      } else {
        out.Set(static_cast<uint32_t>(i), packedItems(env, items_[i], scratch));
        items_[i] = tavrin::Items();
      }
    }
    deferred_.Resolve(out);
  }

  void OnError(const Napi::Error& error) override {
    Napi::Error e = error;
    // The error passed in carries only the message given to SetError, so the code is attached from
    // where the worker saved it.
    e.Set("code", Napi::String::New(Env(), failureCode_));
    deferred_.Reject(e.Value());
  }

 private:
  // Takes the next text until none is left, with a Segmenter of this thread's own.
  void work() {
    // Constructing the Segmenter is inside the try as well, because an exception that left a
    // std::thread's function would end the process.
    try {
      tavrin::Segmenter segmenter(dictionary_);
      // The atomic increment gives each index to one worker. With 2 workers and 3 texts, they draw
      // 0 and 1, whoever is done first draws 2, and the draws of 3 and 4 end both loops. After a
      // failure the others finish their current text and take no more.
      for (std::size_t i = next_++; i < texts_.size() && !failed_; i = next_++) {
        if (tokenOptions_)
          segmenter.tokenize(texts_[i], *tokenOptions_, tokens_[i]);
        else
          segmenter.segment(texts_[i], items_[i]);
        std::u16string().swap(texts_[i]);  // the copy of the text is no longer needed
      }
    } catch (const std::exception& e) {
      std::lock_guard lock(failureMutex_);
      // The first failure wins and later ones are dropped. The code is worked out now, as failure_
      // keeps the message but not the exception's type.
      if (!failure_) {
        failure_.emplace(e.what());
        failureCode_ = libraryErrorCode(e);
      }
      failed_ = true;
    }
  }

  Napi::Promise::Deferred deferred_;
  tavrin::Dictionary dictionary_;
  std::vector<std::u16string> texts_;
  unsigned threads_;
  std::optional<tavrin::TokenOptions> tokenOptions_;
  std::vector<tavrin::Items> items_;
  std::vector<tavrin::Tokens> tokens_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex failureMutex_;
  std::optional<std::runtime_error> failure_;
  const char* failureCode_ = "ERR_TAVRIN";
};

}  // namespace

std::vector<std::u16string> readTexts(Napi::Env env, Napi::Value value, const char* what) {
  if (!value.IsArray())
    throw Napi::TypeError::New(env, std::string(what) + ": texts must be an array of strings");
  Napi::Array array = value.As<Napi::Array>();
  std::vector<std::u16string> texts(array.Length());
  for (uint32_t i = 0; i < texts.size(); ++i) {
    Napi::Value text = array.Get(i);
    if (!text.IsString())
      throw Napi::TypeError::New(
          env, std::string(what) + ": texts[" + std::to_string(i) + "] must be a string");
    readText(env, text, texts[i], what);
  }
  return texts;
}

unsigned readThreads(Napi::Env env, Napi::Value options, const char* what) {
  // hardware_concurrency() may return 0 when the number is unknown.
  unsigned fallback = std::max(1u, std::thread::hardware_concurrency());
  if (options.IsUndefined()) return fallback;
  if (!options.IsObject())
    throw Napi::TypeError::New(env, std::string(what) + ": options must be an object");
  Napi::Value threads = options.As<Napi::Object>().Get("threads");
  if (threads.IsUndefined()) return fallback;
  // Anything but a number becomes 0 and fails the range check, so the string "4" is refused too.
  // The check is written as a negation so that NaN, for which every comparison is false, also
  // throws; 2.5 fails on floor.
  double n = threads.IsNumber() ? threads.As<Napi::Number>().DoubleValue() : 0;
  if (!(n >= 1 && n <= 1024 && std::floor(n) == n))
    throw Napi::RangeError::New(env, std::string(what) +
                                         ": threads must be a whole number from 1 to 1024, not " +
                                         threads.ToString().Utf8Value());
  return static_cast<unsigned>(n);
}

Napi::Promise startBatch(Napi::Env env, const tavrin::Dictionary& dictionary,
                         std::vector<std::u16string> texts, unsigned threads,
                         const tavrin::TokenOptions* tokenOptions) {
  auto* work = new BatchWork(env, dictionary, std::move(texts), threads, tokenOptions);
  Napi::Promise promise = work->promise();
  work->Queue();
  return promise;
}

}  // namespace tavrin_node

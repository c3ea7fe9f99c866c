package org.tavrin;

import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.LongConsumer;

/**
 * A native handle shared by its owner and by the calls and objects that use it: it is freed when
 * the owner has closed it and the last user has let it go, so that closing a dictionary or a
 * stop-word list while another thread is using it never frees memory under that thread.
 */
final class SharedHandle {
  private final long handle;
  private final LongConsumer free;
  private final String what;
  // 1 for the owner plus one per user; 0 once freed.
  private final AtomicInteger references = new AtomicInteger(1);
  private final AtomicInteger ownerClosed = new AtomicInteger(0);

  SharedHandle(long handle, LongConsumer free, String what) {
    this.handle = handle;
    this.free = free;
    this.what = what;
  }

  /** The handle, for one more user; throws IllegalStateException once the owner closed it. */
  long retain() {
    for (; ; ) {
      int n = references.get();
      if (n == 0 || ownerClosed.get() != 0) {
        throw new IllegalStateException("the " + what + " is closed");
      }
      if (references.compareAndSet(n, n + 1)) {
        return handle;
      }
    }
  }

  void release() {
    if (references.decrementAndGet() == 0) {
      free.accept(handle);
    }
  }

  /** The owner's close: the handle is freed now, or when its last user releases it. */
  void close() {
    if (ownerClosed.compareAndSet(0, 1)) {
      release();
    }
  }

  boolean isClosed() {
    return ownerClosed.get() != 0;
  }
}

/*
 * Keeps a running total of bytes for each pair of web view and document. Both `charge` and `count`
 * add to it and make a `Charge`, whose `give_back` subtracts the same bytes when the pixbuf or the
 * holder goes.
 */
#include "shell/gtk/operations/image_budget.h"

namespace shell::gtk {
namespace {

constexpr char kChargeKey[] = "shell-image-charge";

}  // namespace

// What one pixbuf counts, given back when it is freed.
struct ImageBudget::Charge {
  std::shared_ptr<Held> held;
  Page page;
  std::size_t bytes;

  static void give_back(gpointer data) {
    auto* charge = static_cast<Charge*>(data);
    auto& page_holds = (*charge->held)[charge->page];
    page_holds -= charge->bytes;
    if (page_holds == 0) charge->held->erase(charge->page);
    delete charge;
  }
};

Status ImageBudget::charge(const Caller& owner, GdkPixbuf* pixbuf) {
  // The key stays on the pixbuf for its whole life, so charging it twice adds its bytes once, to
  // the first caller's page.
  if (g_object_get_data(G_OBJECT(pixbuf), kChargeKey)) return std::nullopt;  // counted already
  const std::size_t bytes = gdk_pixbuf_get_byte_length(pixbuf);
  Page page{owner.webview_label, owner.document};
  std::size_t& page_holds = (*held_)[page];
  if (bytes > kMaxBytesPerPage - page_holds) {
    // The lookup above made an entry of 0 for a new page; a refusal must not leave it behind.
    if (page_holds == 0) held_->erase(page);
    return Error{"a page's images hold at most " + std::to_string(kMaxBytesPerPage >> 20) +
                 " MiB of pixels in all; close some first"};
  }
  page_holds += bytes;
  g_object_set_data_full(G_OBJECT(pixbuf), kChargeKey, new Charge{held_, std::move(page), bytes}, Charge::give_back);
  return std::nullopt;
}

std::shared_ptr<void> ImageBudget::count(const Caller& owner, std::size_t bytes) {
  Page page{owner.webview_label, owner.document};
  (*held_)[page] += bytes;
  return std::shared_ptr<Charge>(new Charge{held_, std::move(page), bytes}, &Charge::give_back);
}

}  // namespace shell::gtk

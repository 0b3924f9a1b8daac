/*
 * Plays the part of a store on the device: it sells the products of a catalogue file and keeps
 * purchases in a journal file in the writable path. addPayment() gets a yes or no from the
 * scripted answer or the purchase sheet, answerPayment() turns it into a transaction, and report()
 * gives that to the observers. A purchase stays unfinished in the journal until
 * finishTransaction(), and an observer that registers later, even after a restart, receives it
 * again.
 */
#include "framework/services/billing/platform/LocalStore.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/platform/MainQueue.h"
#include "framework/platform/PropertyListFile.h"
#include "framework/services/billing/platform/StorePurchaseSheet.h"

#include <algorithm>

namespace qvplatform {

namespace {

// Never destroyed at exit: backends still queued on the main queue may reach it then.
LocalStore* s_sharedStore = nullptr;

// The text under `key`, or false when the entry is missing or no text.
bool textFor(kite::KTDictionary* dictionary, const char* key, std::string& value)
{
    // A missing entry is null and stays null through dynamic_cast, so one test covers both cases;
    // value is left untouched then.
    auto* text = dynamic_cast<kite::KTString*>(dictionary->objectForKey(key));
    if (text == nullptr) {
        return false;
    }
    value = text->getString();
    return true;
}

bool numberFor(kite::KTDictionary* dictionary, const char* key, long& value)
{
    std::string text;
    // Digits only, so signs and spaces are refused. Up to 18 of them fit a 64-bit long, whose
    // largest value has 19 digits, so std::stol cannot overflow there.
    if (!textFor(dictionary, key, text) || text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stol(text);
    return true;
}

// A decimal price: digits with at most one point.
bool isPrice(const std::string& text)
{
    // "4.99" splits into "4" and "99"; "5" has no point and gets the fraction "0". "5." and ".99"
    // fail on an empty part, and "1.2.3" fails because its fraction "2.3" still holds a point.
    const size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string("0") : text.substr(point + 1);
    return !whole.empty() && !fraction.empty() && whole.size() <= 9 && fraction.size() <= 4 &&
           whole.find_first_not_of("0123456789") == std::string::npos &&
           fraction.find_first_not_of("0123456789") == std::string::npos;
}

std::string journalPath()
{
    return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + LocalStore::kJournalFile;
}

}  // namespace

// Neither file is required for the store to exist: without a catalogue requestProducts() answers
// with a failure, and without a readable journal the store starts with no purchases.
LocalStore::LocalStore()
{
    loadCatalogue();
    loadJournal();
}

LocalStore* LocalStore::sharedStore()
{
    if (s_sharedStore == nullptr) {
        s_sharedStore = new LocalStore();
    }
    return s_sharedStore;
}

void LocalStore::purgeSharedStore()
{
    // Pointers from sharedStore() are dead after this; the next call builds a new store from the
    // files, without the old observers.
    delete s_sharedStore;
    s_sharedStore = nullptr;
}

bool LocalStore::loadCatalogue()
{
    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(kCatalogueFile);
    if (!files->isFileExist(path)) {
        qvutil::logError(std::string("The store catalogue ") + kCatalogueFile + " is missing");
        return false;
    }
    kite::KTDictionary* catalogueData = kite::KTDictionary::createWithContentsOfFile(path.c_str());
    return catalogueData != nullptr && readCatalogue(catalogueData);
}

bool LocalStore::readCatalogue(kite::KTDictionary* catalogueData)
{
    auto* products = dynamic_cast<kite::KTArray*>(catalogueData->objectForKey("products"));
    if (products == nullptr) {
        qvutil::logError("The store catalogue has no product list");
        return false;
    }
    // Collected aside and moved in at the end, so one malformed product rejects the whole
    // catalogue instead of leaving half of it. If an identifier occurs twice, the later entry
    // wins.
    std::map<std::string, StoreProduct> read;
    for (unsigned int i = 0; i < products->count(); ++i) {
        auto* entry = dynamic_cast<kite::KTDictionary*>(products->objectAtIndex(i));
        StoreProduct product;
        std::string consumable;
        if (entry == nullptr || !textFor(entry, "identifier", product.productIdentifier) ||
            product.productIdentifier.empty() || !textFor(entry, "title", product.title) ||
            !textFor(entry, "price", product.price) || !isPrice(product.price) ||
            !textFor(entry, "currency", product.currency) || product.currency.size() != 3 ||
            !textFor(entry, "consumable", consumable) || (consumable != "true" && consumable != "false")) {
            qvutil::logError("The store catalogue's product " + std::to_string(i) + " is malformed");
            return false;
        }
        product.consumable = consumable == "true";
        read[product.productIdentifier] = product;
    }
    catalogue = std::move(read);
    catalogueLoaded = true;
    return true;
}

void LocalStore::loadJournal()
{
    const std::string path = journalPath();
    // Having no journal yet is the normal case before the first purchase, so it is not logged.
    if (!kite::KTFileUtils::sharedFileUtils()->isFileExist(path)) {
        return;
    }
    kite::KTDictionary* journalData = kite::KTDictionary::createWithContentsOfFile(path.c_str());
    if (journalData == nullptr || !readJournal(journalData)) {
        qvutil::logError("The store journal " + path + " could not be read; starting an empty one");
    }
}

bool LocalStore::readJournal(kite::KTDictionary* journalData)
{
    long next = 0;
    auto* entries = dynamic_cast<kite::KTArray*>(journalData->objectForKey("transactions"));
    // The next number is stored separately because finished transactions may have left the list,
    // so it cannot be worked out from the entries.
    if (!numberFor(journalData, "next", next) || entries == nullptr) {
        qvutil::logError("The store journal has no transaction list");
        return false;
    }
    std::vector<StoreTransaction> read;
    for (unsigned int i = 0; i < entries->count(); ++i) {
        auto* entry = dynamic_cast<kite::KTDictionary*>(entries->objectAtIndex(i));
        StoreTransaction transaction;
        long state = 0;
        long quantity = 0;
        std::string finished;
        // Only states 1 (bought) and 3 (restored) are accepted, as failures never enter the
        // journal.
        if (entry == nullptr || !textFor(entry, "identifier", transaction.transactionIdentifier) ||
            !textFor(entry, "product", transaction.productIdentifier) || !numberFor(entry, "state", state) ||
            (state != 1 && state != 3) || !numberFor(entry, "quantity", quantity) || quantity < 1 ||
            quantity > 1000 || !textFor(entry, "finished", finished) || (finished != "true" && finished != "false")) {
            qvutil::logError("The store journal's transaction " + std::to_string(i) + " is malformed");
            return false;
        }
        transaction.state = static_cast<int>(state);
        transaction.quantity = static_cast<int>(quantity);
        transaction.finished = finished == "true";
        read.push_back(transaction);
    }
    journal = std::move(read);
    nextTransaction = next;
    return true;
}

bool LocalStore::saveJournal() const
{
    kite::KTArray* entries = kite::KTArray::create();
    for (const StoreTransaction& transaction : journal) {
        // Numbers and flags are written as text, the only form textFor() and numberFor() accept on
        // reading. The error code is left out, since it is set only for failures.
        kite::KTDictionary* entry = kite::KTDictionary::create();
        entry->setObject(kite::KTString::create(transaction.transactionIdentifier), "identifier");
        entry->setObject(kite::KTString::create(transaction.productIdentifier), "product");
        entry->setObject(kite::KTString::create(std::to_string(transaction.state)), "state");
        entry->setObject(kite::KTString::create(std::to_string(transaction.quantity)), "quantity");
        entry->setObject(kite::KTString::create(transaction.finished ? "true" : "false"), "finished");
        entries->addObject(entry);
    }
    kite::KTDictionary* journalData = kite::KTDictionary::create();
    journalData->setObject(kite::KTString::create(std::to_string(nextTransaction)), "next");
    journalData->setObject(entries, "transactions");
    return PropertyListFile::writeAtomically(journalData, journalPath());
}

void LocalStore::addTransactionObserver(const void* owner, Observer observer)
{
    // An owner has one registration at a time, so registering again replaces the old one and does
    // not double the reports.
    removeTransactionObserver(owner);
    observers.emplace_back(owner, observer);
    // The observer gets a copy, since it may finish transactions and so change the journal while
    // it runs. Those it marks as finished in the copy are closed afterwards.
    std::vector<StoreTransaction> open;
    for (const StoreTransaction& transaction : journal) {
        if (!transaction.finished) {
            open.push_back(transaction);
        }
    }
    if (!open.empty()) {
        observer(open);
        for (const StoreTransaction& transaction : open) {
            if (transaction.finished) {
                finishTransaction(transaction.transactionIdentifier);
            }
        }
    }
}

void LocalStore::removeTransactionObserver(const void* owner)
{
    observers.erase(std::remove_if(observers.begin(), observers.end(),
                                   [owner](const auto& entry) { return entry.first == owner; }),
                    observers.end());
}

void LocalStore::requestProducts(const std::vector<std::string>& identifiers, ProductsAnswer answer)
{
    std::vector<StoreProduct> products;
    std::vector<std::string> invalid;
    for (const std::string& identifier : identifiers) {
        auto found = catalogue.find(identifier);
        if (found != catalogue.end()) {
            products.push_back(found->second);
        } else {
            invalid.push_back(identifier);
        }
    }
    const bool succeeded = catalogueLoaded;
    // With no catalogue no product can be judged invalid, so the answer is a failure with two
    // empty lists.
    if (!succeeded) {
        products.clear();
        invalid.clear();
    }
    // Queued even though the answer is already known, so the caller is not called back before this
    // method returns.
    MainQueue::async([succeeded, products, invalid, answer]() { answer(succeeded, products, invalid); });
}

void LocalStore::addPayment(const StoreProduct& product, int quantity, const std::string& displayPrice)
{
    // A scripted answer is reported before this method returns. "fail:4" fails with code 4; a
    // script that matches none of the three forms is passed over and the sheet decides.
    if (scriptedAnswer == "approve" || scriptedAnswer == "cancel") {
        answerPayment(product, quantity, scriptedAnswer == "approve", kErrorPaymentCancelled);
    } else if (scriptedAnswer.compare(0, 5, "fail:") == 0) {
        answerPayment(product, quantity, false, std::atoi(scriptedAnswer.c_str() + 5));
    } else if (kite::KTDirector::sharedDirector()->getOpenGLView() != nullptr) {
        // The sheet may answer after this store was dropped: the store of that moment takes it.
        FrameworkWrapper::addSubView(
            StorePurchaseSheet::create(qvutil::Language::getString(product.title), displayPrice, [product, quantity](bool bought) {
                sharedStore()->answerPayment(product, quantity, bought, kErrorPaymentCancelled);
            }));
    } else {
        qvutil::logError("No purchase sheet can be shown; the purchase of " + product.productIdentifier +
                         " is cancelled");
        answerPayment(product, quantity, false, kErrorPaymentCancelled);
    }
}

void LocalStore::answerPayment(const StoreProduct& product, int quantity, bool bought, int errorCode)
{
    StoreTransaction transaction;
    transaction.transactionIdentifier = std::to_string(nextTransaction++);
    transaction.productIdentifier = product.productIdentifier;
    transaction.quantity = quantity;
    if (bought) {
        transaction.state = 1;
        journal.push_back(transaction);
        // Saved before the observers hear of it, so that the purchase is on disk should the
        // process end while they work.
        saveJournal();
    } else {
        transaction.state = 2;
        transaction.errorCode = errorCode;
    }
    report({transaction});
}

void LocalStore::restoreCompletedTransactions()
{
    std::vector<StoreTransaction> restored;
    // Goes over a copy because new entries are appended to the journal inside the loop.
    for (const StoreTransaction& purchase : std::vector<StoreTransaction>(journal)) {
        // Only original purchases count, not earlier restores. With the next number at 6, purchase
        // 5 yields a new unfinished transaction 6 in state 3, and 5 itself stays for later
        // restores.
        if (purchase.state == 1 && !isConsumable(purchase.productIdentifier)) {
            StoreTransaction transaction = purchase;
            transaction.transactionIdentifier = std::to_string(nextTransaction++);
            transaction.state = 3;
            transaction.finished = false;
            journal.push_back(transaction);
            restored.push_back(transaction);
        }
    }
    if (!restored.empty()) {
        saveJournal();
        report(restored);
    }
}

void LocalStore::finishTransaction(const std::string& transactionIdentifier)
{
    auto found = std::find_if(journal.begin(), journal.end(), [&](const StoreTransaction& transaction) {
        return transaction.transactionIdentifier == transactionIdentifier;
    });
    // An unknown or already finished transaction is left alone and nothing is written, so a
    // repeated call changes nothing.
    if (found == journal.end() || found->finished) {
        return;
    }
    // Purchases of non-consumables stay for restores; everything else is done with.
    if (found->state == 1 && !isConsumable(found->productIdentifier)) {
        found->finished = true;
    } else {
        journal.erase(found);
    }
    saveJournal();
}

void LocalStore::report(std::vector<StoreTransaction> transactions)
{
    // Observers may register or leave while being called, hence the copy of the list. They share
    // one transaction vector, so a finished mark set by one is seen by the next.
    for (const auto& entry : std::vector<std::pair<const void*, Observer>>(observers)) {
        entry.second(transactions);
    }
    for (const StoreTransaction& transaction : transactions) {
        if (transaction.finished) {
            finishTransaction(transaction.transactionIdentifier);
        }
    }
}

bool LocalStore::isConsumable(const std::string& productIdentifier) const
{
    // A product the catalogue does not list counts as consumable: finishing its purchase erases
    // it, and it is not restored.
    auto found = catalogue.find(productIdentifier);
    return found == catalogue.end() || found->second.consumable;
}

}  // namespace qvplatform
